// SPDX-License-Identifier: LGPL-2.1-or-later
#include "session.h"

#include <cctype>
#include <iostream>
#include <utility>

namespace quilvane::cli {
namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The library's own rules, in its order (selectPort).
enum class PortKind { Usb, Serial, Queue, Device, KeepsDevice, Network, Unknown };

bool isQueueName(const std::string& port) {
    return upper(port).compare(0, 4, "RAW:") == 0;
}

bool isDeviceName(const std::string& port) {
#ifdef _WIN32
    std::string name = upper(port);
    if (name.size() > 2 && name[0] == '\\' && name[1] == '\\' && name[2] != '.' && name[2] != '?')
        return true;
    return (name.size() == 4 || (name.size() == 5 && name[4] == ':')) &&
           name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '9';
#else
    return !port.empty() && port[0] == '/';
#endif
}

// "host", "host:port", "[v6]:port": the host and the port (9100 when none).
bool splitNetwork(const std::string& port, std::string& host, std::string& tcpPort) {
    host = port;
    tcpPort = "9100";
    std::size_t colon = std::string::npos;
    if (!port.empty() && port[0] == '[') {
        std::size_t close = port.find(']');
        if (close == std::string::npos) return false;
        host = port.substr(1, close - 1);
        if (close + 1 < port.size()) {
            if (port[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else if (port.find(':') != std::string::npos && port.find(':') == port.rfind(':')) {
        colon = port.find(':');
        host = port.substr(0, colon);
    }
    if (colon != std::string::npos) {
        tcpPort = port.substr(colon + 1);
        if (tcpPort.empty() || tcpPort.size() > 5) return false;
        for (char c : tcpPort)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        int number = std::stoi(tcpPort);
        if (number < 1 || number > 65535) return false;
    }
    if (host.empty()) return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string("-_.:%").find(c) == std::string::npos)
            return false;
    return true;
}

PortKind portKind(const std::string& port) {
    std::string name = upper(port);
    if (name.compare(0, 4, "USB:") == 0) return PortKind::Usb;
    if (!isQueueName(port) &&
        (name.find("COM") != std::string::npos || name.find("TTY") != std::string::npos))
        return PortKind::Serial;
    if (isQueueName(port)) return PortKind::Queue;
    if (isDeviceName(port)) return PortKind::Device;
    if (name.find("USB") != std::string::npos) return PortKind::KeepsDevice;
    std::string host;
    std::string tcpPort;
    return splitNetwork(port, host, tcpPort) ? PortKind::Network : PortKind::Unknown;
}

// The rates the library opens serial ports at.
bool isSerialRate(int rate) {
    for (int known : {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000,
                      256000, 500000, 1000000})
        if (rate == known) return true;
    return false;
}

// The host name of the library's "unable to resolve host name "<host>"",
// or empty when it did not say so.
std::string unresolvedHost(const std::string& said) {
    const std::string lead = "unable to resolve host name \"";
    std::size_t start = said.find(lead);
    if (start == std::string::npos) return "";
    start += lead.size();
    std::size_t end = said.find('"', start);
    return end == std::string::npos ? "" : said.substr(start, end - start);
}

}  // namespace

std::string portNameProblem(const std::string& port) {
#ifdef _WIN32
    (void)port;
    return "";
#else
    // The library on Linux takes such a name for a host name, whose lookup
    // fails only after its time-out.
    std::string name = upper(port);
    if ((name.size() == 4 || (name.size() == 5 && name[4] == ':')) &&
        name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '9')
        return port +
               " is a parallel port's name on Windows; on Linux give the printer's "
               "device with --port: /dev/lp" +
               std::string(1, static_cast<char>(name[3] - 1)) +
               " for the parallel port, /dev/usb/lp0 for a printer on USB";
    return "";
#endif
}

const char* const kPortKinds =
    "a serial port (COM1, /dev/ttyUSB0: a name holding COM or TTY), a printer queue of the "
    "system (RAW:<queue>), a device (/dev/usb/lp0; LPT1 or \\\\host\\printer on Windows), a "
    "network printer (192.168.0.50, printer.local, host:9101, [fe80::1]:9100) or a USB printer "
    "(USB:1; quilvane ports lists the ports found)";

Session::Session(Library& library, std::string family, std::string port)
    : library_(library), family_(std::move(family)), port_(std::move(port)) {}

bool Session::openPort(const std::string& subcommand) {
    if (open_) return true;
    // Builds without options open with the system's connect time-out.
    if (Symbol define = library_.find((family_ + "DefineOpcao").c_str())) {
        std::string milliseconds = std::to_string(connectTimeoutMs_);
        reinterpret_cast<decltype(&VEK_DefineOpcao)>(define)("TempoConexao", milliseconds.c_str());
    }
    if (QUILVANE_FUNCTION(*this, IniciaPorta)(port_.c_str()) == 1) {
        open_ = true;
        return true;
    }
    // What the library said of the open tells a name that does not resolve
    // from a printer that does not answer.
    std::string said = libraryMessages();
    std::string what = functionName("IniciaPorta") + " could not open " + describePort(port_);
    switch (portKind(port_)) {
        case PortKind::Serial:
            if (!isSerialRate(serialRate_)) {
                fail(subcommand, what + ": the serial rate " + std::to_string(serialRate_) +
                                     " is none the library opens ports at (110, 300, 600, 1200, "
                                     "2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000, "
                                     "256000, 500000, 1000000); give one of them with serial-rate");
                break;
            }
            fail(subcommand,
                 what +
                     ": check that the port exists, that no other program holds it and "
                     "that you may use it (on Linux COM1 is /dev/ttyS0 and the user needs "
                     "the dialout group), or give another with --port");
            break;
        case PortKind::Queue:
            fail(subcommand, what +
                                 ": check the queue's name (lpstat -p lists the CUPS queues; on "
                                 "Windows, the printers of Settings), or give another with --port");
            break;
        case PortKind::Device:
            fail(subcommand,
                 what +
                     ": check that the device exists and that you may write to it (on "
                     "Linux /dev/usb/lp0 needs the lp group), or give another with --port");
            break;
        case PortKind::Usb:
            fail(subcommand, what +
                                 ": check that the printer is connected and on (quilvane ports "
                                 "lists the USB printers found), or give another with --port");
            break;
        case PortKind::KeepsDevice:
            fail(subcommand, what +
                                 ": a name holding USB is no port of its own; give the printer "
                                 "as USB:1 (quilvane ports lists them), by its queue "
                                 "(RAW:<queue>) or its device (/dev/usb/lp0) with --port");
            break;
        case PortKind::Network:
            if (std::string host = unresolvedHost(said); !host.empty()) {
                bool late = said.find("\" within ") != std::string::npos;
                fail(subcommand,
                     what + ": the host name " + host +
                         (late ? " was not resolved within " + std::to_string(connectTimeoutMs_) +
                                     " ms (--connect-timeout); check the name server"
                               : " does not resolve to an address; check the name") +
                         ", or give the printer's IP address with --port");
                break;
            }
            fail(subcommand,
                 what +
                     ": check the address or name and the port, and that the printer is "
                     "on and reachable" +
                     (connectTimeoutMs_ > 0 ? " within " + std::to_string(connectTimeoutMs_) +
                                                  " ms (--connect-timeout)"
                                            : std::string()) +
                     ", or give another with --port");
            break;
        case PortKind::Unknown:
            fail(subcommand, what + ": a port is " + kPortKinds);
            break;
    }
    return false;
}

bool Session::closePort() {
    if (!open_) return true;
    open_ = false;
    return QUILVANE_FUNCTION(*this, FechaPorta)() == 1;
}

namespace {
std::FILE* resultStream = stdout;
LibraryOutput* messages = nullptr;
bool showMessages = false;
}  // namespace

void setLibraryMessages(LibraryOutput* output, bool show) {
    messages = output;
    showMessages = show;
}

std::string libraryMessages() {
    if (!messages) return "";
    std::string said = messages->take();
    if (showMessages && !said.empty()) {
        std::cerr << said;
        std::cerr.flush();
    }
    return said;
}

void setResultStream(std::FILE* stream) {
    resultStream = stream;
}

void printResult(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), resultStream);
    std::fputc('\n', resultStream);
    std::fflush(resultStream);
}

int fail(const std::string& subcommand, const std::string& message) {
    libraryMessages();
    std::fflush(resultStream);
    std::cerr << "quilvane " << subcommand << ": " << message << std::endl;
    return 1;
}

std::string describePort(const std::string& port) {
    std::string host;
    std::string tcpPort;
    switch (portKind(port)) {
        case PortKind::Usb:
            return "the USB printer " + port;
        case PortKind::Serial:
            return "the serial port " + port;
        case PortKind::Queue:
            return "the printer queue " + port.substr(4);
        case PortKind::Device:
            return "the device " + port;
        case PortKind::Network:
            splitNetwork(port, host, tcpPort);
            return "the network printer at " + host + " (TCP port " + tcpPort + ")";
        default:
            return "'" + port + "'";
    }
}

}  // namespace quilvane::cli
