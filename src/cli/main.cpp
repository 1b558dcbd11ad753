// morvantm-cli: the batch front end. Same runs, same files as the desktop program.

#include "cli/CommandLine.h"
#include "cli/RunFeedback.h"
#include "model/data/InputError.h"
#include "model/data/Cancelled.h"
#include "model/iron/BlasThreads.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

int main(int argc, char** argv)
{
    KeepBlasSerial();
    InstallSignalCleanup();
    // Declared before the app, whose callbacks refer to it, so it is destroyed after the app.
    CommandWork work;
    const std::unique_ptr<CLI::App> app = MakeCommandLine(work);
    try {
        // Parsing stores the chosen command's job, and the job then runs inside the same try, so
        // its errors reach the handlers below.
        app->parse(argc, argv);
        if (work)
            work();
    } catch (const CLI::CallForHelp& e) {
        // The help and version requests derive from ParseError, so they must be caught before it
        // or they would end as usage errors with status 2.
        return app->exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app->exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app->exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        std::fprintf(stderr, "Run with --help for usage.\n");
        return 2;
    } catch (const Cancelled& e) {
        // Flushed first, so that results already printed come out ahead of the message.
        std::fflush(stdout);
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        return CancelledStatus();
    } catch (const InputError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "morvantm-cli: out of memory\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        return 1;
    }
    return 0;
}
