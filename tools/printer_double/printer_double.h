// A stand-in for a receipt printer: it records every byte it is sent and
// answers the identification (GS I) and status (DLE EOT) requests from a
// reply table. The reply logic is plain code; the runners below serve it on
// a pseudo-terminal or on a TCP listener.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace quilvane::testing {

class PrinterDouble {
public:
    // Replies of a printer of the given model, firmware version and date.
    // Each identification reply ends with its zero byte, as a printer sends it.
    explicit PrinterDouble(const std::string& model = "_GP-80300",
                           const std::string& firmware = "_V1.3AC",
                           const std::string& date = "_2023-05-17");

    // Sets (or, with an empty reply, removes) the reply to a request.
    void setReply(const std::string& request, const std::string& reply);
    static std::string modelRequest() { return "\x1D\x49\x43"; }
    static std::string firmwareRequest() { return "\x1D\x49\x41"; }
    static std::string dateRequest() { return "\x1D\x49\x44"; }
    static std::string statusRequest(int n) { return std::string("\x10\x04", 2) + char(n); }

    // Takes bytes sent to the printer; returns what the printer answers.
    std::string receive(const char* bytes, std::size_t count);

    // Everything received so far.
    std::string received() const;
    // Waits until at least count bytes have been received; false on time-out.
    bool waitForBytes(std::size_t count, int timeoutMs) const;
    // Waits until the received bytes contain text; false on time-out.
    bool waitForText(const std::string& text, int timeoutMs) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::string, std::string> replies_;
    std::string received_;
};

// Serves a printer double on the master side of a new pseudo-terminal.
class PtyPrinter {
public:
    // With a link path, a symbolic link of that name points at the terminal
    // (serial port names must hold "COM" or "TTY").
    explicit PtyPrinter(PrinterDouble& printer, const std::string& linkPath = "");
    ~PtyPrinter();
    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    // The name a host opens: the link when there is one, else the terminal.
    const std::string& portName() const { return linkPath_.empty() ? slavePath_ : linkPath_; }
    const std::string& terminalPath() const { return slavePath_; }

private:
    void serve();
    PrinterDouble& printer_;
    std::string slavePath_;
    std::string linkPath_;
    int master_ = -1;
    int keepOpen_ = -1;  // a slave handle, so the master sees no hang-up between opens
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

// Serves a printer double on address:port over TCP, one connection at a time.
class TcpPrinter {
public:
    TcpPrinter(PrinterDouble& printer, const std::string& address, int port = 9100);
    ~TcpPrinter();
    TcpPrinter(const TcpPrinter&) = delete;
    TcpPrinter& operator=(const TcpPrinter&) = delete;

    bool listening() const { return listener_ >= 0; }
    int connections() const;
    // Waits until count connections were accepted.
    bool waitForConnections(int count, int timeoutMs) const;
    // Waits until the current connection was closed by the client.
    bool waitForDisconnect(int timeoutMs) const;
    // Stops or resumes reading from the connection (to let the socket fill).
    void setReading(bool reading);
    // Closes the current connection from the printer's side.
    void dropConnection();

private:
    void serve();
    PrinterDouble& printer_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    bool connected_ = false;
    bool reading_ = true;
    bool dropRequested_ = false;
    std::thread thread_;
};

}  // namespace quilvane::testing
