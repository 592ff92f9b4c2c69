// The ways bytes reach the virtual printer: a TCP listener taking one
// connection after another, as a network printer does, and a
// pseudo-terminal standing for a serial port. Each only feeds bytes in and
// sends the printer's replies back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "virtual_printer.h"

namespace quilvane::vprinter {

class TcpTransport {
public:
    // Listens on address:port; listening() tells whether that worked, and
    // error() why not.
    TcpTransport(VirtualPrinter& printer, const std::string& address, int port = 9100);
    ~TcpTransport();
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    bool listening() const { return listener_ >= 0; }
    const std::string& error() const { return error_; }
    int connections() const;
    bool waitForConnections(int count, int timeoutMs) const;

private:
    void serve();
    VirtualPrinter& printer_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string error_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    std::thread thread_;
};

class PtyTransport {
public:
    // With a link path, a symbolic link of that name points at the terminal;
    // the library takes names holding "COM" or "TTY" for serial ports.
    explicit PtyTransport(VirtualPrinter& printer, const std::string& linkPath = "");
    ~PtyTransport();
    PtyTransport(const PtyTransport&) = delete;
    PtyTransport& operator=(const PtyTransport&) = delete;

    bool open() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    // The name a host opens: the link when there is one, else the terminal.
    const std::string& portName() const { return linkPath_.empty() ? slavePath_ : linkPath_; }
    const std::string& terminalPath() const { return slavePath_; }

private:
    void serve();
    VirtualPrinter& printer_;
    std::string slavePath_;
    std::string linkPath_;
    std::string error_;
    int master_ = -1;
    int keepOpen_ = -1;  // a slave handle, so the master sees no hang-up between opens
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

// "127.0.0.1:9100" into its parts; false when it is not of that form.
bool splitAddress(const std::string& text, std::string* address, int* port);

}  // namespace quilvane::vprinter
