// morvantm-cli: the batch front end. Same runs, same files as the desktop program.

#include "cli/Commands.h"
#include "model/InputError.h"

#include "MorvantVersion.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv)
{
    CLI::App app{"MorvantM - B field of axisymmetric permanent magnets, from the command line", "morvantm-cli"};
    app.set_version_flag("--version", "morvantm-cli " MORVANT_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    AddReportCommand(app);
    AddFieldCommand(app);
    AddFluxCommand(app);
    AddFieldMapCommand(app);
    AddLinesCommand(app);
    AddLineCommand(app);
    AddForceCommand(app);
#ifdef MORVANT_VIEW
    AddViewCommand(app);
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        std::fprintf(stderr, "Run with --help for usage.\n");
        return 2;
    } catch (const RunCancelled& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "morvantm-cli: %s\n", e.what());
        return 130;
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
