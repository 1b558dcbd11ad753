#include "cli/InterruptibleWork.h"

#include "cli/Commands.h"
#include "cli/RunFeedback.h"
#include "model/data/Cancelled.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

void RunUntilInterrupted(std::function<void()> work, const std::string& message)
{
    struct Shared {
        std::function<void()> work;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = std::move(work);

    InterruptCancels interrupt;
    std::thread worker([shared] {
        std::exception_ptr error;
        try {
            shared->work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->error = error;
        shared->done = true;
        shared->finished.notify_one();
    });

    std::unique_lock<std::mutex> lock(shared->mutex);
    // A signal handler may not wake a waiting thread: the flag is looked at a few times a second.
    while (!shared->finished.wait_for(lock, std::chrono::milliseconds(50), [&shared] { return shared->done; })) {
        if (InterruptFlag().load()) {
            // Work that looks at the flag (an iron solve, its mesher's process) ends in a few
            // milliseconds and is joined; work inside one long point is left to the process's end.
            const bool ended = shared->finished.wait_for(lock, std::chrono::milliseconds(250), [&shared] { return shared->done; });
            lock.unlock();
            if (ended)
                worker.join();
            else
                worker.detach();
            throw Cancelled(message);
        }
    }
    lock.unlock();
    worker.join();
    // Work stopped by the flag (its error is the stop) ends as the interrupt.
    if (shared->error && InterruptFlag().load())
        throw Cancelled(message);
    if (shared->error)
        std::rethrow_exception(shared->error);
}
