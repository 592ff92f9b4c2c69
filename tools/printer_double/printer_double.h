// A stand-in for a receipt printer: it records every byte it is sent and
// answers the identification (GS I) and status (DLE EOT) requests from a
// reply table. The reply logic is plain code; PtyPrinter and TcpPrinter serve
// it on a pseudo-terminal or on a TCP listener.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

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

    // Called with every chunk of bytes as it arrives.
    void setObserver(std::function<void(const char*, std::size_t)> observer);

    // Everything received so far.
    std::string received() const;
    // Waits until at least count bytes have been received; false on time-out.
    bool waitForBytes(std::size_t count, int timeoutMs) const;
    // Waits until the received bytes contain text; false on time-out.
    bool waitForText(const std::string& text, int timeoutMs) const;

    // The transports call this once a reply has gone out.
    void noteReplySent();
    // Waits until count replies have gone out; false on time-out.
    bool waitForReplies(int count, int timeoutMs) const;

private:
    mutable std::mutex mutex_;
    int repliesSent_ = 0;
    mutable std::condition_variable arrived_;
    std::map<std::string, std::string> replies_;
    std::function<void(const char*, std::size_t)> observer_;
    std::string received_;
};

}  // namespace quilvane::testing
