// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane-vprinter: a virtual receipt printer that answers like a real one
// and draws the paper.
//
//   quilvane-vprinter tcp [--address 127.0.0.1:9100] [--web ADDR:PORT] [-o DIR] [--record FILE]
//                         [printer options]
//   quilvane-vprinter pty [--link /tmp/ttyVPRINTER] [--web ADDR:PORT] [-o DIR] [--record FILE]
//                         [printer options]
//   quilvane-vprinter render FILE -o DIR [printer options]
//
// tcp and pty print "ready <address or port>" once they take bytes, write
// each receipt into DIR as it is cut, append every byte they receive to the
// record FILE as it arrives, and read state changes from standard
// input, one a line ("paper-end on", "cover-open off", "drawer low", ...);
// they end on SIGINT, SIGTERM or "quit". With --web they also serve the
// live view on that loopback address, and print "web <its URL>".
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "receipt_output.h"
#include "transports.h"
#include "virtual_printer.h"
#include "web_view.h"

namespace vp = quilvane::vprinter;

namespace {

constexpr int kExitFailure = 1;  // the input or an output could not be used

struct PrinterOptions {
    std::string model = vp::Identity::kModel;
    std::string firmware = vp::Identity().firmware;
    std::string date = vp::Identity().date;
    bool wide = false;
    bool offline = false, coverOpen = false, paperNearEnd = false, paperEnd = false;
    std::string drawer = "high";
    bool printWhenStopped = false;
    bool noProcessId = false;
    std::size_t receiveBuffer = vp::VirtualPrinter::kDefaultReceiveBuffer;
    int paper = 80;  // the roll's width, mm
    std::string output;
    std::string web;  // the live view's address, none when empty

    int paperWidth() const { return vp::paperDots(paper); }

    void add(CLI::App& app) {
        app.add_option("--paper", paper,
                       "Width of the paper roll in mm: 80 (576 dots: 48 columns in font A, 64 in "
                       "font B) or 58 (384 dots: 32 and 42 columns)")
            ->check(CLI::IsMember({58, 80}))
            ->capture_default_str();
        app.add_option("--model", model, "Model text of the GS I 'C' reply (without the leading _)")
            ->capture_default_str();
        app.add_option("--firmware", firmware, "Firmware text of the GS I 'A' reply")
            ->capture_default_str();
        app.add_option("--date", date, "Firmware date text of the GS I 'D' reply")
            ->capture_default_str();
        app.add_flag("--wide", wide,
                     std::string("Answer as the 64-column model ") + vp::Identity::kWideModel);
        app.add_flag("--offline", offline, "Start offline");
        app.add_flag("--cover-open", coverOpen, "Start with the cover open");
        app.add_flag("--paper-near-end", paperNearEnd, "Start with the paper near its end");
        app.add_flag("--paper-end", paperEnd, "Start without paper");
        app.add_option("--drawer", drawer, "Drawer sensor level")
            ->check(CLI::IsMember({"high", "low"}))
            ->capture_default_str();
        app.add_flag("--print-when-stopped", printWhenStopped,
                     "Keep printing with paper end, the cover open or offline (the status "
                     "replies only report it); without it the printer stops as a real one does, "
                     "holds what arrives up to its receive buffer and prints it when the "
                     "condition clears");
        app.add_flag("--no-process-id", noProcessId,
                     "Answer nothing to GS ( H (the process ID response), as printers that do "
                     "not know it: for testing a host's fallback");
        app.add_option("--receive-buffer", receiveBuffer,
                       "Bytes a holding printer takes before it reads no more: the host's "
                       "writes wait, and requests sent after them (status too) are answered "
                       "only once it prints again")
            ->check(CLI::Range(std::size_t(1), std::size_t(1) << 30))
            ->capture_default_str();
    }
    void apply(vp::VirtualPrinter& printer) const {
        vp::Identity identity;
        identity.model = wide ? vp::Identity::kWideModel : model;
        identity.firmware = firmware;
        identity.date = date;
        printer.setIdentity(identity);
        vp::PaperStatus status;
        status.offline = offline;
        status.coverOpen = coverOpen;
        status.paperNearEnd = paperNearEnd;
        status.paperEnd = paperEnd;
        status.drawerHigh = drawer == "high";
        printer.setStatus(status);
        printer.setReceiveBuffer(receiveBuffer);
        printer.setHoldWhenStopped(!printWhenStopped);
        printer.setAnswersProcessId(!noProcessId);
    }
};

// Makes the output directory; the printer numbers its receipts after those
// the directory holds already, so that no earlier file is written over.
bool prepareOutput(const std::string& directory, vp::VirtualPrinter& printer) {
    if (directory.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::cerr << "quilvane-vprinter: cannot create the output directory " << directory << ": "
                  << error.message() << "\n";
        return false;
    }
    printer.numberReceiptsAfter(vp::highestReceiptNumber(directory));
    return true;
}

// Writes each receipt into the directory and names its files and its
// drawer pulses and cuts on standard output.
void reportReceipts(vp::VirtualPrinter& printer, const std::string& directory) {
    printer.setReceiptSink([directory](const vp::Receipt& receipt) {
        std::ostringstream line;
        line << "receipt " << receipt.number;
        if (!directory.empty()) {
            std::string error;
            if (!vp::writeReceipt(receipt, directory, &error)) {
                std::cerr << "quilvane-vprinter: " << error << "\n";
            } else {
                line << " " << vp::receiptFiles(directory, receipt.number).png;
            }
        }
        for (const vp::Event& event : receipt.events)
            if (event.type == "drawer")
                line << "\n  drawer pulse on pin " << event.field("pin");
            else if (event.type == "cut")
                line << "\n  " << event.field("mode") << " cut";
            else if (event.type == "unknown" || event.type == "truncated")
                line << "\n  " << event.type << " bytes " << event.field("bytes");
        std::cout << line.str() << std::endl;
    });
}

// Writes every byte the printer receives into the file as it arrives, for
// a host's test or a demonstration to look at.
bool recordInput(vp::VirtualPrinter& printer, const std::string& path, std::ofstream& out) {
    if (path.empty()) return true;
    out.open(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "quilvane-vprinter: cannot write the record file " << path << "\n";
        return false;
    }
    printer.setInputSink([&out](const char* bytes, std::size_t count) {
        out.write(bytes, static_cast<std::streamsize>(count));
        out.flush();
    });
    return true;
}

// A state change read from standard input; false for an unknown line.
bool changeState(vp::VirtualPrinter& printer, const std::string& line) {
    std::istringstream words(line);
    std::string what, value;
    words >> what >> value;
    return printer.changeStatus(what, value);
}

// Serves the live view when --web names an address; false, with a message,
// when it cannot.
bool startWebView(vp::VirtualPrinter& printer, const std::string& address,
                  std::unique_ptr<vp::WebView>* view) {
    if (address.empty()) return true;
    std::string host;
    int port = 0;
    // Port 0 takes any free port; the "web" line names the one taken.
    bool anyPort = address.size() > 2 && address.compare(address.size() - 2, 2, ":0") == 0;
    if (anyPort) host = address.substr(0, address.size() - 2);
    bool valid = anyPort || vp::splitAddress(address, &host, &port);
    if (!valid || !vp::isLoopbackAddress(host)) {
        std::cerr << "quilvane-vprinter: --web takes a loopback address and a port, such as "
                     "127.0.0.1:8080 (port 0 for any), not \""
                  << address << "\"\n";
        return false;
    }
    *view = std::make_unique<vp::WebView>(printer, host, port);
    if (!(*view)->listening()) {
        std::cerr << "quilvane-vprinter: " << (*view)->error()
                  << "; is something else listening there? try another --web port\n";
        return false;
    }
    return true;
}

// What the standard-input thread shares with the program. The thread is
// detached, since nothing interrupts its read of standard input, so it may
// still be reading when the program stops and destroys the printer: it
// touches the printer only while it holds the mutex and stopped is false,
// and runUntilStopped sets stopped under the mutex before the program goes
// on to end. The thread holds its own reference, so the link outlives it.
struct InputLink {
    std::mutex mutex;
    bool stopped = false;
    vp::VirtualPrinter* printer = nullptr;
};

// Reads state changes until "quit" or the end of standard input; "quit"
// stops the program as SIGTERM does.
void readStateChanges(const std::shared_ptr<InputLink>& link) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        if (line.empty()) continue;
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->stopped) return;
        if (!changeState(*link->printer, line))
            std::cerr << "quilvane-vprinter: unknown state change \"" << line
                      << "\"; try offline, cover-open, paper-near-end or paper-end with on or "
                         "off, or drawer high or low\n";
    }
    if (line != "quit") return;
    std::lock_guard<std::mutex> lock(link->mutex);
    if (!link->stopped) ::kill(::getpid(), SIGTERM);
}

// Waits for SIGINT or SIGTERM, or "quit" (or the end) on standard input
// when it is a terminal or a pipe that stays open.
int runUntilStopped(vp::VirtualPrinter& printer, const sigset_t& stop) {
    auto link = std::make_shared<InputLink>();
    link->printer = &printer;
    std::thread([link] { readStateChanges(link); }).detach();
    int signal = 0;
    sigwait(&stop, &signal);
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->stopped = true;
    }
    printer.finish();
    return 0;
}

// Sets the printer up for serving: its options, the output directory and
// the record file; false, with a message, when an output cannot be used.
bool preparePrinter(vp::VirtualPrinter& printer, const PrinterOptions& options,
                    const std::string& record, std::ofstream& recordFile) {
    options.apply(printer);
    if (!prepareOutput(options.output, printer)) return false;
    if (!recordInput(printer, record, recordFile)) return false;
    reportReceipts(printer, options.output);
    return true;
}

// Starts the live view when asked, prints the "ready" (and "web") lines and
// serves until the program is stopped.
int serve(vp::VirtualPrinter& printer, const PrinterOptions& options,
          const std::string& printerAddress, const sigset_t& stop) {
    std::unique_ptr<vp::WebView> view;
    if (!startWebView(printer, options.web, &view)) return kExitFailure;
    if (view) view->setPrinterAddress(printerAddress);
    std::cout << "ready " << printerAddress << std::endl;
    if (view) std::cout << "web " << view->url() << std::endl;
    return runUntilStopped(printer, stop);
}

// quilvane-vprinter render: prints a command file into the directory.
int renderFile(const std::string& input, const PrinterOptions& options) {
    vp::VirtualPrinter printer(options.paperWidth());
    options.apply(printer);
    std::string bytes;
    if (input == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::cerr << "quilvane-vprinter: cannot read " << input
                      << "; give a command file such as the receipt job's "
                         "impressao_danfe_sat.bin\n";
            return kExitFailure;
        }
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    if (!prepareOutput(options.output, printer)) return kExitFailure;
    reportReceipts(printer, options.output);
    printer.receive(bytes);
    printer.finish();
    return 0;
}

// The tcp subcommand's own settings.
struct TcpSettings {
    std::string address = "127.0.0.1:9100";
    int idleTimeoutSeconds = vp::TcpTransport::kDefaultIdleTimeoutMs / 1000;
    int sendTimeoutSeconds = vp::TcpTransport::kDefaultSendTimeoutMs / 1000;
};

// quilvane-vprinter tcp: serves the printer on a TCP listener.
int serveTcp(const TcpSettings& settings, const std::string& record, const PrinterOptions& options,
             const sigset_t& stop) {
    std::string host;
    int port = 0;
    if (!vp::splitAddress(settings.address, &host, &port)) {
        std::cerr << "quilvane-vprinter: --address takes an IPv4 address and a port, such as "
                     "127.0.0.1:9100, not \""
                  << settings.address << "\"\n";
        return kExitFailure;
    }
    std::ofstream recordFile;  // outlives the printer that writes to it
    vp::VirtualPrinter printer(options.paperWidth());
    if (!preparePrinter(printer, options, record, recordFile)) return kExitFailure;
    vp::TcpTransport transport(printer, host, port);
    transport.setIdleTimeout(settings.idleTimeoutSeconds * 1000);
    transport.setSendTimeout(settings.sendTimeoutSeconds * 1000);
    if (!transport.listening()) {
        std::cerr << "quilvane-vprinter: " << transport.error()
                  << "; is another printer listening there? try another --address\n";
        return kExitFailure;
    }
    return serve(printer, options, host + ":" + std::to_string(port), stop);
}

// quilvane-vprinter pty: serves the printer on a pseudo-terminal.
int servePty(const std::string& link, const std::string& record, const PrinterOptions& options,
             const sigset_t& stop) {
    std::ofstream recordFile;  // outlives the printer that writes to it
    vp::VirtualPrinter printer(options.paperWidth());
    if (!preparePrinter(printer, options, record, recordFile)) return kExitFailure;
    vp::PtyTransport transport(printer, link);
    if (!transport.open()) {
        std::cerr << "quilvane-vprinter: " << transport.error() << "\n";
        return kExitFailure;
    }
    return serve(printer, options, transport.portName(), stop);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"A virtual receipt printer: answers like a real one and draws the paper"};
    app.require_subcommand(1);
    app.footer(
        "Exit status:\n"
        "  0           rendered, or served until \"quit\", SIGINT or SIGTERM\n"
        "  1           an input or an output could not be used (the reason on standard error)\n"
        "  100 to 127  a command line it does not take (the reason on standard error)");

    PrinterOptions tcpOptions, ptyOptions, renderOptions;
    TcpSettings tcpSettings;
    CLI::App* tcp = app.add_subcommand("tcp", "Serve the printer on a TCP listener");
    tcp->add_option("--address", tcpSettings.address, "IPv4 address and port to listen on")
        ->capture_default_str();
    tcp->add_option("-o,--output", tcpOptions.output,
                    "Directory for the receipts' files (numbered on after those it holds)");
    tcp->add_option("--web", tcpOptions.web,
                    "Serve the live view in a browser on this loopback address and port "
                    "(port 0: any free one)");
    tcp->add_option("--idle-timeout", tcpSettings.idleTimeoutSeconds,
                    "Seconds a connection may send nothing while another host waits, before "
                    "the printer closes it and serves the next (0: never)")
        ->check(CLI::Range(0, 86400))
        ->capture_default_str();
    tcp->add_option("--send-timeout", tcpSettings.sendTimeoutSeconds,
                    "Seconds a reply may wait for its host to take any of it (a host that sends "
                    "requests and never reads the replies), before the printer drops the "
                    "connection and serves the next")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    std::string record;
    tcp->add_option("--record", record, "File to write every received byte to, as it arrives");
    tcpOptions.add(*tcp);

    std::string link = "/tmp/ttyVPRINTER";
    CLI::App* pty = app.add_subcommand("pty", "Serve the printer on a pseudo-terminal");
    pty->add_option("--link", link, "Path of the link to the terminal (should contain \"tty\")")
        ->capture_default_str();
    pty->add_option("-o,--output", ptyOptions.output,
                    "Directory for the receipts' files (numbered on after those it holds)");
    pty->add_option("--web", ptyOptions.web,
                    "Serve the live view in a browser on this loopback address and port "
                    "(port 0: any free one)");
    pty->add_option("--record", record, "File to write every received byte to, as it arrives");
    ptyOptions.add(*pty);

    std::string input;
    CLI::App* render = app.add_subcommand("render", "Print a captured command file into files");
    render->add_option("FILE", input, "Command file, or - for standard input")->required();
    render
        ->add_option("-o,--output", renderOptions.output,
                     "Directory for the receipts' files (numbered on after those it holds)")
        ->required();
    renderOptions.add(*render);

    CLI11_PARSE(app, argc, argv);

    if (*render) return renderFile(input, renderOptions);

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts

    if (*tcp) return serveTcp(tcpSettings, record, tcpOptions, stop);
    return servePty(link, record, ptyOptions, stop);
}
