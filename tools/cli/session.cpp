// SPDX-License-Identifier: LGPL-2.1-or-later
#include "session.h"

#include <cctype>
#include <iostream>
#include <utility>

namespace quilvane::cli {
namespace {

bool isIpv4Address(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Past three digits the part is refused anyway: stop counting
            // its value before it could overflow.
            if (digits < 3) value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) break;
        if (text[i] != '.') return false;
        ++i;
    }
    return parts == 4;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The library's own rule: a name holding COM or TTY is a serial port.
bool isSerialName(const std::string& port) {
    std::string name = upper(port);
    return name.find("COM") != std::string::npos || name.find("TTY") != std::string::npos;
}

}  // namespace

Session::Session(Library& library, std::string family, std::string port)
    : library_(library), family_(std::move(family)), port_(std::move(port)) {}

Session::~Session() {
    try {
        closePort();
    } catch (...) {
    }
}

bool Session::openPort(const std::string& subcommand) {
    if (open_) return true;
    if (QUILVANE_FUNCTION(*this, IniciaPorta)(port_.c_str()) == 1) {
        open_ = true;
        return true;
    }
    std::string what = functionName("IniciaPorta") + " could not open " + describePort(port_);
    if (isSerialName(port_)) {
        fail(subcommand, what +
                             ": check that the port exists, that no other program holds it and "
                             "that you may use it (on Linux COM1 is /dev/ttyS0 and the user needs "
                             "the dialout group), or give another with --port");
    } else if (isIpv4Address(port_)) {
        fail(subcommand, what +
                             ": check the address and that the printer is on and reachable, or "
                             "give another with --port");
    } else {
        fail(subcommand, what +
                             ": a port is a serial port (COM1, /dev/ttyUSB0: a name holding COM or "
                             "TTY) or the IPv4 address of a network printer (192.168.0.50)");
    }
    return false;
}

void Session::closePort() {
    if (!open_) return;
    open_ = false;
    QUILVANE_FUNCTION(*this, FechaPorta)();
}

namespace {
std::FILE* resultStream = stdout;
}  // namespace

void setResultStream(std::FILE* stream) {
    resultStream = stream;
}

void printResult(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), resultStream);
    std::fputc('\n', resultStream);
    std::fflush(resultStream);
}

int fail(const std::string& subcommand, const std::string& message) {
    std::fflush(resultStream);
    std::cerr << "quilvane " << subcommand << ": " << message << std::endl;
    return 1;
}

std::string describePort(const std::string& port) {
    if (isSerialName(port)) return "the serial port " + port;
    if (isIpv4Address(port)) return "the network printer at " + port + " (TCP port 9100)";
    return "'" + port + "'";
}

}  // namespace quilvane::cli
