#pragma once
// Work the solvers cannot stop part-way, waited for so that Ctrl-C still ends the command.

#include <functional>
#include <string>

// Runs `work` on a worker thread and waits for it to finish; Ctrl-C (through InterruptCancels)
// ends the wait with Cancelled(message). Work that stops on the interrupt flag (an iron solve)
// is waited for a quarter of a second; a solver cannot stop inside a point (one point of a coil
// with Nz near 2^31 takes hours), so such a worker is left running until the process ends: `work`
// must own everything it uses. An exception of `work` comes out here.
void RunUntilInterrupted(std::function<void()> work, const std::string& message);
