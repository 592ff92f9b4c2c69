// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane: the command-line host. It drives the quilvane library as a
// point-of-sale program does, loading it at run time, so that a printer can be
// tried from a shell or a script.
//
//   quilvane --port 192.168.0.50 status
//   quilvane --port COM1 text "Hello" cut
//   quilvane --lib build/win32/bin/quilvane.dll ...   (another build)
//
// Exit status: 0 when the library did the work, 1 when it did not (a message
// on standard error says what failed and what to try), 2 for a usage error.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "library.h"
#include "output.h"
#include "session.h"

namespace {

constexpr int kUsageError = 2;

const char* const kFooter =
    "Subcommands run in the order given, in one session of the port, which opens before the "
    "first subcommand that needs it and closes at the end. Settings (serial-rate, log, "
    "drawer-mode, cut-lines, cutter-config, barcode-config) last for the run and apply to the "
    "subcommands after them; each subcommand may be given once per run:\n"
    "  quilvane --port 192.168.0.50 barcode-config --hri below barcode ean13 789123456789 cut\n"
    "  quilvane --port COM1 log on drawer-mode 1 drawer drawer-status\n"
    "Texts and bytes go to the printer unchanged (the printer expects code page 850).\n"
    "Exit status: 0 done, 1 the library did not do it (the reason on standard error), 2 usage "
    "error. \"quilvane SUBCOMMAND --help\" describes a subcommand.";

int usageError(const std::string& message) {
    std::cerr << "quilvane: " << message << "\nRun with --help for more information." << std::endl;
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quilvane::cli;

    CLI::App app("Drive an ESC/POS receipt printer through the quilvane library.", "quilvane");
    std::string port;
    std::string libraryPath;
    std::string family = "VEK";
    app.add_option("--port", port,
                   "The printer: a serial port (COM1, /dev/ttyUSB0), a printer queue "
                   "(RAW:<queue>: CUPS, or the Windows spooler), a device (/dev/usb/lp0; LPT1 "
                   "or \\\\host\\printer on Windows) or a network printer (192.168.0.50 "
                   "on TCP port 9100, printer.local, host:9101, [fe80::1]:9100)")
        ->envname("QUILVANE_PORT")
        ->type_name("PORT");
    int connectTimeout = 5000;
    app.add_option("--connect-timeout", connectTimeout,
                   "Milliseconds that opening a network printer may take, name lookup "
                   "included (the option TempoConexao); 0 waits as long as the system does")
        ->check(CLI::Range(0, 2147483647))
        ->capture_default_str()
        ->type_name("MS");
    app.add_option("--lib", libraryPath,
                   "The library file to load (default: the one of this program's build)")
        ->type_name("PATH");
    app.add_option("--family", family, "The function family to call, VEK or ZAL")
        ->transform(CLI::IsMember({"VEK", "ZAL"}, CLI::ignore_case))
        ->capture_default_str()
        ->type_name("VEK|ZAL");
    app.require_subcommand(1, 0);
    // Global options may also come after a subcommand.
    app.fallthrough();

    std::vector<Command> commands;
    addCommands(app, commands);
    // After the subcommands, which would otherwise show it too.
    app.footer(kFooter);

    try {
        app.parse(argc, argv);
    } catch (const CLI::RequiredError& error) {
        // A word that is no subcommand leaves the run without one.
        std::vector<std::string> unknown = app.remaining();
        if (app.get_subcommands().empty() && !unknown.empty())
            return usageError(unknown.front() + " is not a subcommand");
        return app.exit(error) == 0 ? 0 : kUsageError;
    } catch (const CLI::ConversionError& error) {
        // Every number option is an int parameter of the library.
        return usageError(std::string(error.what()) +
                          ": not a whole number from -2147483648 to 2147483647");
    } catch (const CLI::ParseError& error) {
        // Help is not an error; everything else the parser refuses is usage.
        return app.exit(error) == 0 ? 0 : kUsageError;
    }

    std::vector<const Command*> run;
    for (CLI::App* parsed : app.get_subcommands())
        for (const Command& command : commands)
            if (command.subcommand == parsed) run.push_back(&command);
    for (const Command* command : run)
        if (command->needsPort && port.empty())
            return usageError(command->subcommand->get_name() +
                              " talks to the printer: give its port with --port (COM1, "
                              "/dev/ttyUSB0, RAW:<queue>, /dev/usb/lp0, 192.168.0.50, "
                              "printer.local:9100) or set QUILVANE_PORT");

    // Loading the library may already make it talk.
    setResultStream(separateLibraryOutput());
    prepareEnvironment();
    Library library;
    if (libraryPath.empty()) libraryPath = defaultLibraryPath();
    if (!library.load(libraryPath)) {
        std::cerr << "quilvane: cannot load the library " << libraryPath << ": " << library.error()
                  << "\nBuild it (cmake --build --preset default), or give a build with --lib "
                     "PATH."
                  << std::endl;
        return 1;
    }

    Session session(library, family + "_", port);
    session.setConnectTimeout(connectTimeout);
    const Command* current = nullptr;
    try {
        for (const Command* command : run) {
            current = command;
            if (command->needsPort && !session.openPort(command->subcommand->get_name())) return 1;
            int status = command->run(session);
            if (status != 0) return status;
        }
    } catch (const MissingFunction& missing) {
        return fail(current->subcommand->get_name(),
                    "the library " + library.path() + " has no function " + missing.name() +
                        ": this build does not have it yet; use a newer build, or give one "
                        "with --lib PATH");
    }
    if (!run.empty() && run.back()->setting)
        std::cerr << "quilvane " << run.back()->subcommand->get_name()
                  << ": a setting lasts for this run only; give the subcommands it is for "
                     "after it (see quilvane --help)"
                  << std::endl;
    return 0;
}
