// SPDX-License-Identifier: LGPL-2.1-or-later
// A printer on a loopback TCP listener whose every reply the test scripts,
// for the proof of printing: it prints (keeps) the data it receives in
// order, answers the process ID request (GS ( H fn 48), the paper sensor
// status (GS r 1) and the identification (GS I) in sequence, after the data
// before them, and the real-time status (DLE EOT) at once. With paper out
// or the cover open it holds what it receives until it can print again, as
// a printer does. GS a turns its automatic status packets on.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "net.h"

namespace quilvane::testing {

class ScriptedPrinter {
  public:
    // Listens on address, TCP port 9100, and serves one connection at a time.
    explicit ScriptedPrinter(const std::string& address);
    ~ScriptedPrinter();
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    bool listening() const { return listener_ != vprinter::net::kNoSocket; }

    // The script; each may change at any time.
    void answerProcessId(bool answer);    // true by default
    void answerPaperSensor(bool answer);  // GS r 1; true by default
    void answerStatus(bool answer);       // DLE EOT; true by default
    // A process ID reply with another id before each reply, or instead.
    enum class StaleId { None, First, Only };
    void sendStaleProcessId(StaleId stale);
    // With GS a on, one automatic status packet (of the state then) just
    // before each identification and each real-time status reply.
    void sendPacketsBeforeReplies(bool send);
    void setPaperOut(bool out);  // back to false: prints what it held
    void setCoverOpen(bool open);
    // The paper runs out once this many data bytes have been printed.
    void runOutOfPaperAfter(std::size_t printedBytes);
    void setModel(const std::string& model);

    // Every byte received, and the data printed (all but the requests).
    std::string received() const;
    std::string printed() const;
    bool holding() const;
    int processIdRequests() const;
    int paperSensorRequests() const;
    bool automaticStatusOn() const;
    // Waits until the printer has printed at least count bytes.
    bool waitForPrinted(std::size_t count, int timeoutMs) const;
    // Waits until GS a has set the automatic status as told.
    bool waitForAutomaticStatus(bool on, int timeoutMs) const;
    // Waits until it holds bytes it cannot print.
    bool waitForHolding(int timeoutMs) const;

  private:
    struct Item {
        enum class Kind { Data, ProcessId, PaperSensor, AutomaticStatus, Identification } kind;
        std::string bytes;
    };

    void serve();
    void takeInput(const char* bytes, std::size_t count);
    void process();
    void realTimeReply(unsigned char n);
    void reply(const std::string& bytes);
    void packetIfOn();
    std::string packet() const;
    bool stopped() const { return paperOut_ || coverOpen_; }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    vprinter::net::Socket listener_ = vprinter::net::kNoSocket;
    vprinter::net::Socket connection_ = vprinter::net::kNoSocket;
    bool stop_ = false;
    std::thread thread_;

    std::string pending_;  // the start of a command not whole yet
    std::deque<Item> queue_;
    std::string received_;
    std::string printed_;
    bool answerProcessId_ = true;
    bool answerPaperSensor_ = true;
    bool answerStatus_ = true;
    StaleId stale_ = StaleId::None;
    bool packetsBeforeReplies_ = false;
    bool paperOut_ = false;
    bool coverOpen_ = false;
    std::size_t paperOutAfter_ = 0;
    bool automaticStatus_ = false;
    int processIdRequests_ = 0;
    int paperSensorRequests_ = 0;
    std::string model_ = "TESTE-80";
};

}  // namespace quilvane::testing
