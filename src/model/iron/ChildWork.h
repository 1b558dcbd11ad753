#pragma once
// Work done in a forked child process, so that the parent can stop it at any moment by killing
// the child: for library code that cannot be interrupted part-way (the mesher). The child
// inherits the parent's memory as it is at the fork, computes, and sends its result back
// through a pipe; nothing it does touches the parent's state or files.

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

// Thrown when the cancel flag stops the child's work.
// Runs `work` in a child and returns the bytes it returned. An exception thrown by `work` comes
// back as std::runtime_error with its message; a child that dies without a result (killed, out
// of memory) as std::runtime_error naming its signal or status. While the child works, the cancel
// flag (may be null) is looked at every few milliseconds; once it is set the child is killed and
// reaped, and Cancelled thrown. The child never outlives the call.
std::string RunInChild(const std::function<std::string()>& work, const std::atomic<bool>* cancel);
