// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane: the command-line host. It drives the quilvane library as a
// point-of-sale program does, loading it at run time, so that a printer can be
// tried from a shell or a script.
//
//   quilvane --port 192.168.0.50 status
//   quilvane --port COM1 text "Hello" qrcode "https://example.com" text "Bye" cut
//   quilvane --lib build/win32/bin/quilvane.dll ...   (another build)
//
// Exit status: 0 when the library did the work, 1 when it did not or a check
// of the chain refused it before anything was sent (a message on standard
// error says what failed and what to try), 2 for a usage error.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "chain.h"
#include "commands.h"
#include "library.h"
#include "output.h"
#include "session.h"

namespace {

constexpr int kUsageError = 2;

const char* const kFooter =
    "Subcommands run in the order given, in one session of the port, which opens before the "
    "first subcommand that needs it and closes at the end. A subcommand may come as often as "
    "needed; its part of the command line ends at the first word it does not take, which "
    "starts the next part (a word it still needs is its own: text cut prints \"cut\"). "
    "Settings (serial-rate, log, drawer-mode, cut-lines, cutter-config, barcode-config) "
    "last for the run and apply to the subcommands after them:\n"
    "\n"
    "  quilvane --port 192.168.0.50 barcode-config --hri below barcode ean13 789123456789 cut\n"
    "  quilvane --port COM1 text \"before\" qrcode X text \"after\" cut\n"
    "  echo \"Cafe\" | quilvane --port COM1 text -\n"
    "\n"
    "The whole chain is checked before its first byte is sent: barcode data (digits, lengths, "
    "check digits, character sets), QR code and PDF417 capacity, files (readable regular "
    "files), standard input (at most 64 MiB, no zero byte in a text). A chain stops at the "
    "first failure: one refused by these checks sends nothing, one only the printer can show "
    "stops the chain where it happens.\n"
    "\n"
    "Texts are converted from --encoding (by default the terminal's) to the printer's code "
    "page; with a locale of another character set (C, POSIX) they go out unconverted, with a "
    "warning if they hold non-ASCII characters. Raw bytes, barcode and symbol data go out "
    "unchanged. \"quilvane SUBCOMMAND --help\" describes a subcommand.\n"
    "\n"
    "Exit status: 0 done; 1 not done: the library did not do it, or a check refused the chain "
    "before anything was sent (the reason on standard error); 2 usage error.";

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

// The parser of the command line without its subcommands: the global
// options, which every part may give. Returns the option --port.
CLI::Option* buildParser(CLI::App& app, Globals& globals) {
    using namespace quilvane::cli;
    CLI::Option* port =
        app.add_option("--port", globals.port,
                       "The printer (quilvane ports lists them): a USB printer (USB:1), a "
                       "serial port (COM1, /dev/ttyUSB0), a printer queue "
                       "(RAW:<queue>: CUPS, or the Windows spooler), a device (/dev/usb/lp0, "
                       "/dev/lp0; LPT1 or \\\\host\\printer on Windows only) or a network printer "
                       "(192.168.0.50 on TCP port 9100, printer.local, host:9101, [fe80::1]:9100)")
            ->type_name("PORT");
    // The environment stands in for a --port that no part gives.
    port->envname("QUILVANE_PORT");
    app.add_option("--connect-timeout", globals.connectTimeout,
                   "Milliseconds that opening a network printer may take, name lookup "
                   "included, and that each wait on a printer queue's CUPS server may last "
                   "(the option TempoConexao); 0 waits as long as the system does (10 s for "
                   "a CUPS server)")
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
    // Global options may also come after a subcommand (each subcommand
    // takes this from the parser as it is added).
    app.fallthrough();
    app.footer(kFooter);
    return port;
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

// The command line's subcommands in their order. Each part of the line is
// parsed with a subcommand of its own, whose values its command keeps, so
// that a subcommand may come any number of times; the global options are
// parsed into globals by every part. Returns -1, or the exit status of a
// usage error or of help.
int parseChain(const std::vector<std::string>& words, Globals& globals,
               std::vector<quilvane::cli::Command>& run) {
    using namespace quilvane::cli;
    const char* const description =
        "Drive an ESC/POS receipt printer through the quilvane library.";
    // A parser that is never run, to learn the options and subcommands.
    CLI::App shape(description, "quilvane");
    Globals shapeGlobals;
    std::vector<Command> shapeCommands;
    buildParser(shape, shapeGlobals);
    addCommands(shape, shapeCommands);
    ChainSplitter splitter(shape);

    CLI::App app(description, "quilvane");
    CLI::Option* port = buildParser(app, globals);
    std::size_t begin = 0;
    bool first = true;
    while (first || begin < words.size()) {
        ChainSplitter::Extent found = splitter.part(words, begin);
        std::size_t end = found.end;
        // The parser takes its words last first.
        std::vector<std::string> part(words.rbegin() + static_cast<long>(words.size() - end),
                                      words.rbegin() + static_cast<long>(words.size() - begin));
        // Only the part's subcommand, unless it has none or asks for the
        // help of them all.
        std::vector<Command> commands;
        addCommands(app, commands, found.subcommand);
        try {
            app.parse(part);
        } catch (const CLI::RequiredError& error) {
            // A word that is no subcommand leaves the part without one.
            std::vector<std::string> unknown = app.remaining();
            if (app.get_subcommands().empty() && !unknown.empty()) {
                if (unknown.front().size() > 1 && unknown.front()[0] == '-')
                    return usageError("The following argument was not expected: " +
                                      unknown.front());
                return usageError(unknown.front() + " is not a subcommand");
            }
            return app.exit(error) == 0 ? 0 : kUsageError;
        } catch (const CLI::ConversionError& error) {
            // Every number option is an int parameter of the library.
            return usageError(std::string(error.what()) +
                              ": not a whole number from -2147483648 to 2147483647");
        } catch (const CLI::ParseError& error) {
            // Help is not an error; everything else the parser refuses is usage.
            return app.exit(error) == 0 ? 0 : kUsageError;
        }
        // The part is the words its subcommand takes; a "--" that ends the
        // positionals is the one word the parser may leave.
        for (const std::string& left : app.remaining(true))
            if (left != "--") return usageError("The following argument was not expected: " + left);
        for (CLI::App* parsed : app.get_subcommands())
            for (Command& command : commands)
                if (command.name == parsed->get_name()) run.push_back(std::move(command));
        for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
            app.remove_subcommand(sub);
        // The environment stands in for a --port that no part gives, not
        // for one that an earlier part gave.
        if (first) port->envname("");
        begin = end;
        first = false;
    }
    return -1;
}

// Shows what the library said last, when --verbose, as the run ends: the
// unload closes the port.
struct LastMessages {
    ~LastMessages() { quilvane::cli::libraryMessages(); }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace quilvane::cli;

    Globals globals;
    std::vector<Command> run;
    int parsed = parseChain(std::vector<std::string>(argv + 1, argv + argc), globals, run);
    if (parsed >= 0) return parsed;

    // A part that draws its receipt opens the library's port on a file of
    // its own, which would close the printer of the parts that print.
    const Command* drawing = nullptr;
    for (const Command& command : run)
        if (command.draws && command.draws()) drawing = &command;
    for (const Command& command : run)
        if (drawing && command.talksToPrinter())
            return usageError(drawing->name + " --png draws its receipt without a printer, and " +
                              command.name +
                              " talks to the printer: give them in runs of their own");
    for (const Command& command : run)
        if (command.talksToPrinter() && globals.port.empty())
            return usageError(command.name +
                              " talks to the printer: give its port with --port (COM1, "
                              "/dev/ttyUSB0, RAW:<queue>, /dev/usb/lp0, 192.168.0.50, "
                              "printer.local:9100) or set QUILVANE_PORT");
    for (const Command& command : run) {
        if (!command.talksToPrinter()) continue;
        std::string why = portNameProblem(globals.port);
        if (!why.empty()) return usageError(why);
        break;
    }

    // The whole chain is checked before anything is sent, so that a part
    // that would fail leaves no half receipt.
    bool explicitEncoding = !globals.encoding.empty();
    std::string encoding = explicitEncoding ? globals.encoding : terminalEncoding();
    if (encoding == "none") encoding.clear();
    TextChecks texts(!explicitEncoding && encoding.empty(), terminalCharacterSet());
    for (const Command& command : run)
        if (command.check)
            if (int status = command.check(texts)) return status;

    // Loading the library may already make it talk.
    LibraryOutput output;
    setResultStream(output.start());
    setLibraryMessages(&output, globals.verbose);
    LastMessages lastMessages;
    prepareEnvironment();
    Library library;
    if (globals.libraryPath.empty()) globals.libraryPath = defaultLibraryPath();
    if (!library.load(globals.libraryPath)) {
        libraryMessages();
        std::cerr << "quilvane: cannot load the library " << globals.libraryPath << ": "
                  << library.error()
                  << "\nBuild it (cmake --build --preset default), or give a build with --lib "
                     "PATH."
                  << std::endl;
        return 1;
    }

    Session session(library, globals.family + "_", globals.port);
    session.setConnectTimeout(globals.connectTimeout);
    // Replies are read as soon as they have come; the diagnostics are kept
    // by the host, which shows them only when asked for (where they cannot
    // be kept, the library shows them only then); texts convert from the
    // terminal's encoding unless told.
    const char* diagnostics = output.kept() || globals.verbose ? "saida" : "nenhum";
    if (!setOption(session, "EsperaResposta", "curta", false) ||
        !setOption(session, "Diagnosticos", diagnostics, globals.verbose && !output.kept()) ||
        (!encoding.empty() &&
         !setOption(session, "CodificacaoTexto", encoding, explicitEncoding)) ||
        (!globals.codePage.empty() && !setOption(session, "PaginaCodigo", globals.codePage, true)))
        return 1;

    const Command* current = nullptr;
    try {
        for (const Command& command : run) {
            current = &command;
            if (command.talksToPrinter() && !session.openPort(command.name)) return 1;
            int status = command.run(session);
            libraryMessages();
            if (status != 0) return status;
        }
        // A printer queue hands on at the close what no cut ended.
        bool closed = session.closePort();
        libraryMessages();
        if (!closed)
            return fail(current->name, session.functionName("FechaPorta") +
                                           " returned 0: " + describePort(session.port()) +
                                           " refused the last job, or its server did not answer");
    } catch (const MissingFunction& missing) {
        return fail(current->name, "the library " + library.path() + " has no function " +
                                       missing.name() +
                                       ": this build does not have it yet; use a newer build, "
                                       "or give one with --lib PATH");
    }
    if (!run.empty() && run.back().setting)
        std::cerr << "quilvane " << run.back().name
                  << ": a setting lasts for this run only; give the subcommands it is for "
                     "after it (see quilvane --help)"
                  << std::endl;
    return 0;
}
