// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane: the command-line host. It drives the quilvane library as a
// point-of-sale program does, loading it at run time, so that a printer can be
// tried from a shell or a script.
//
//   quilvane --port 192.168.0.50 status
//   quilvane --port COM1 text "Hello" qrcode "https://example.com" text "Bye" cut
//   quilvane --lib build/win32/bin/quilvane.dll ...   (another build)
//
// Exit status: 0 when the library did the work, 1 when it did not (a message
// on standard error says what failed and what to try), 2 for a usage error.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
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
    "first subcommand that needs it and closes at the end. A subcommand may come as often as "
    "needed. Settings (serial-rate, log, drawer-mode, cut-lines, cutter-config, barcode-config) "
    "last for the run and apply to the subcommands after them:\n"
    "  quilvane --port 192.168.0.50 barcode-config --hri below barcode ean13 789123456789 cut\n"
    "  quilvane --port COM1 text \"before\" qrcode X text \"after\" cut\n"
    "  echo \"Cafe\" | quilvane --port COM1 text -\n"
    "Texts are converted from --encoding (by default the terminal's) to the printer's code "
    "page; raw bytes, barcode and symbol data go out unchanged.\n"
    "Exit status: 0 done, 1 the library did not do it (the reason on standard error), 2 usage "
    "error. \"quilvane SUBCOMMAND --help\" describes a subcommand.";

int usageError(const std::string& message) {
    std::cerr << "quilvane: " << message << "\nRun with --help for more information." << std::endl;
    return kUsageError;
}

// The settings of the whole run, whichever part of the command line gives them.
struct Globals {
    std::string port;
    std::string libraryPath;
    std::string family = "VEK";
    std::string encoding;  // utf-8, cp1252, none; empty: the terminal's
    std::string codePage;  // empty: the library's default
    int connectTimeout = 5000;
    bool verbose = false;
    bool quiet = false;
};

// The parser of one part of the command line: the global options and every
// subcommand, of which it takes one. The command line is parsed part by part,
// each by a fresh parser, so a subcommand may come any number of times.
void buildParser(CLI::App& app, Globals& globals, std::vector<quilvane::cli::Command>& commands,
                 bool first) {
    using namespace quilvane::cli;
    CLI::Option* port =
        app.add_option("--port", globals.port,
                       "The printer (quilvane ports lists them): a USB printer (USB:1), a "
                       "serial port (COM1, /dev/ttyUSB0), a printer queue "
                       "(RAW:<queue>: CUPS, or the Windows spooler), a device (/dev/usb/lp0; LPT1 "
                       "or \\\\host\\printer on Windows) or a network printer (192.168.0.50 "
                       "on TCP port 9100, printer.local, host:9101, [fe80::1]:9100)")
            ->type_name("PORT");
    // The environment stands in for a --port that no part gives.
    if (first) port->envname("QUILVANE_PORT");
    app.add_option("--connect-timeout", globals.connectTimeout,
                   "Milliseconds that opening a network printer may take, name lookup "
                   "included (the option TempoConexao); 0 waits as long as the system does")
        ->check(CLI::Range(0, 2147483647))
        ->default_str("5000")
        ->type_name("MS");
    app.add_option("--lib", globals.libraryPath,
                   "The library file to load (default: the one of this program's build)")
        ->type_name("PATH");
    app.add_option("--family", globals.family, "The function family to call, VEK or ZAL")
        ->transform(CLI::IsMember({"VEK", "ZAL"}, CLI::ignore_case))
        ->default_str("VEK")
        ->type_name("VEK|ZAL");
    app.add_option("--encoding", globals.encoding,
                   "The encoding of the texts given (CodificacaoTexto): utf-8, cp1252, or none to "
                   "send them unchanged (default: the terminal's, from the locale)")
        ->transform(CLI::IsMember({"utf-8", "cp1252", "none"}, CLI::ignore_case))
        ->type_name("utf-8|cp1252|none");
    app.add_option("--code-page", globals.codePage,
                   "The printer's code page (PaginaCodigo), selected after the port opens: 850, "
                   "860, 858, 437 or 1252 (default: the printer's own, taken as 850)")
        ->check(CLI::IsMember({"850", "860", "858", "437", "1252"}))
        ->type_name("PAGE");
    app.add_flag("--verbose", globals.verbose,
                 "Show the library's diagnostics (\"recv failed\", ...) on standard error");
    app.add_flag("--quiet", globals.quiet, "Hide the library's diagnostics (the default)");
    app.require_subcommand(1, 1);
    // What the subcommand leaves is the next part of the command line.
    app.allow_extras();
    // Global options may also come after a subcommand.
    app.fallthrough();
    addCommands(app, commands);
    // After the subcommands, which would otherwise show it too.
    app.footer(kFooter);
}

// Sets an option of the library through DefineOpcao. A build without the
// function leaves it, unless the person asked for it (required).
bool setOption(quilvane::cli::Session& session, const char* name, const std::string& value,
               bool required) {
    using namespace quilvane::cli;
    try {
        if (QUILVANE_FUNCTION(session, DefineOpcao)(name, value.c_str()) == 1) return true;
        fail("options", session.functionName("DefineOpcao") + " refused " + name + "=" + value);
    } catch (const MissingFunction&) {
        if (!required) return true;
        fail("options", "the library " + session.library().path() + " has no function " +
                            session.functionName("DefineOpcao") + ", which " + name +
                            " needs: use a newer build, or give one with --lib PATH");
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quilvane::cli;

    Globals globals;
    // Parsers and their commands stay alive for the run: the commands hold
    // their values.
    std::vector<std::unique_ptr<CLI::App>> parsers;
    std::vector<std::vector<Command>> parts;
    std::vector<const Command*> run;
    std::vector<std::string> words(argv + 1, argv + argc);
    bool first = true;
    while (first || !words.empty()) {
        auto app = std::make_unique<CLI::App>(
            "Drive an ESC/POS receipt printer through the quilvane library.", "quilvane");
        parts.emplace_back();
        std::vector<Command>& commands = parts.back();
        buildParser(*app, globals, commands, first);
        std::vector<std::string> reversed(words.rbegin(), words.rend());
        try {
            app->parse(reversed);
        } catch (const CLI::RequiredError& error) {
            // A word that is no subcommand leaves the part without one.
            std::vector<std::string> unknown = app->remaining();
            if (app->get_subcommands().empty() && !unknown.empty()) {
                if (unknown.front().size() > 1 && unknown.front()[0] == '-')
                    return usageError("The following argument was not expected: " +
                                      unknown.front());
                return usageError(unknown.front() + " is not a subcommand");
            }
            return app->exit(error) == 0 ? 0 : kUsageError;
        } catch (const CLI::ConversionError& error) {
            // Every number option is an int parameter of the library.
            return usageError(std::string(error.what()) +
                              ": not a whole number from -2147483648 to 2147483647");
        } catch (const CLI::ParseError& error) {
            // Help is not an error; everything else the parser refuses is usage.
            return app->exit(error) == 0 ? 0 : kUsageError;
        }
        for (CLI::App* parsed : app->get_subcommands())
            for (const Command& command : commands)
                if (command.subcommand == parsed) run.push_back(&command);
        words = app->remaining(true);
        parsers.push_back(std::move(app));
        first = false;
    }

    for (const Command* command : run)
        if (command->needsPort && globals.port.empty())
            return usageError(command->subcommand->get_name() +
                              " talks to the printer: give its port with --port (COM1, "
                              "/dev/ttyUSB0, RAW:<queue>, /dev/usb/lp0, 192.168.0.50, "
                              "printer.local:9100) or set QUILVANE_PORT");

    // Loading the library may already make it talk.
    setResultStream(separateLibraryOutput());
    prepareEnvironment();
    Library library;
    if (globals.libraryPath.empty()) globals.libraryPath = defaultLibraryPath();
    if (!library.load(globals.libraryPath)) {
        std::cerr << "quilvane: cannot load the library " << globals.libraryPath << ": "
                  << library.error()
                  << "\nBuild it (cmake --build --preset default), or give a build with --lib "
                     "PATH."
                  << std::endl;
        return 1;
    }

    Session session(library, globals.family + "_", globals.port);
    session.setConnectTimeout(globals.connectTimeout);
    // Replies are read as soon as they have come; the diagnostics show only
    // when asked for; texts convert from the terminal's encoding unless told.
    bool explicitEncoding = !globals.encoding.empty();
    std::string encoding = explicitEncoding ? globals.encoding : terminalEncoding();
    if (encoding == "none") encoding.clear();
    if (!setOption(session, "EsperaResposta", "curta", false) ||
        !setOption(session, "Diagnosticos", globals.verbose ? "saida" : "nenhum",
                   globals.verbose) ||
        (!encoding.empty() &&
         !setOption(session, "CodificacaoTexto", encoding, explicitEncoding)) ||
        (!globals.codePage.empty() && !setOption(session, "PaginaCodigo", globals.codePage, true)))
        return 1;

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
