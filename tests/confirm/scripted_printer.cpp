// SPDX-License-Identifier: LGPL-2.1-or-later
#include "scripted_printer.h"

#include <chrono>

namespace quilvane::testing {

namespace net = vprinter::net;

ScriptedPrinter::ScriptedPrinter(const std::string& address) {
    std::string error;
    listener_ = net::listenOn(address, 9100, &error);
    if (listening()) thread_ = std::thread([this] { serve(); });
}

ScriptedPrinter::~ScriptedPrinter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    if (connection_ != net::kNoSocket) net::closeSocket(connection_);
    if (listening()) net::closeSocket(listener_);
}

void ScriptedPrinter::serve() {
    char buffer[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        // Only this thread changes the connection, under the lock, so that
        // the test's thread may reply on it (under the lock) meanwhile.
        if (connection_ == net::kNoSocket) {
            if (!net::readable(listener_, 20)) continue;
            net::Socket accepted = net::acceptConnection(listener_);
            std::lock_guard<std::mutex> lock(mutex_);
            connection_ = accepted;
            continue;
        }
        if (!net::readable(connection_, 20)) continue;
        long n = net::receiveSome(connection_, buffer, sizeof buffer);
        if (n <= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            net::closeSocket(connection_);
            connection_ = net::kNoSocket;
            pending_.clear();
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        takeInput(buffer, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
}

// Splits the input into the requests it knows and data bytes; a request cut
// by the end of a read waits for its rest.
void ScriptedPrinter::takeInput(const char* bytes, std::size_t count) {
    received_.append(bytes, count);
    pending_.append(bytes, count);
    std::size_t at = 0;
    while (at < pending_.size()) {
        unsigned char byte = static_cast<unsigned char>(pending_[at]);
        std::size_t left = pending_.size() - at;
        if (byte == 0x10 || byte == 0x1D) {
            if (left < 3) break;
            unsigned char second = static_cast<unsigned char>(pending_[at + 1]);
            unsigned char third = static_cast<unsigned char>(pending_[at + 2]);
            if (byte == 0x10 && second == 0x04) {
                realTimeReply(third);
                at += 3;
                continue;
            }
            if (byte == 0x1D && second == 0x28 && third == 0x48) {
                if (left < 5) break;
                std::size_t length = static_cast<unsigned char>(pending_[at + 3]) +
                                     256u * static_cast<unsigned char>(pending_[at + 4]);
                if (left < 5 + length) break;
                queue_.push_back({Item::Kind::ProcessId, pending_.substr(at, 5 + length)});
                at += 5 + length;
                continue;
            }
            // Commands with binary data, taken whole so that their data is
            // never read as a request: GS ( with its length, GS v 0 raster.
            if (byte == 0x1D && second == 0x28) {
                if (left < 5) break;
                std::size_t length = static_cast<unsigned char>(pending_[at + 3]) +
                                     256u * static_cast<unsigned char>(pending_[at + 4]);
                if (left < 5 + length) break;
                queue_.push_back({Item::Kind::Data, pending_.substr(at, 5 + length)});
                at += 5 + length;
                continue;
            }
            if (byte == 0x1D && second == 0x76 && third == 0x30) {
                if (left < 8) break;
                auto at_ = [&](std::size_t i) {
                    return static_cast<std::size_t>(static_cast<unsigned char>(pending_[at + i]));
                };
                std::size_t length = (at_(4) + 256 * at_(5)) * (at_(6) + 256 * at_(7));
                if (left < 8 + length) break;
                queue_.push_back({Item::Kind::Data, pending_.substr(at, 8 + length)});
                at += 8 + length;
                continue;
            }
            Item::Kind kind = Item::Kind::Data;
            if (byte == 0x1D && second == 0x72) kind = Item::Kind::PaperSensor;
            if (byte == 0x1D && second == 0x61) kind = Item::Kind::AutomaticStatus;
            if (byte == 0x1D && second == 0x49) kind = Item::Kind::Identification;
            if (kind != Item::Kind::Data) {
                queue_.push_back({kind, pending_.substr(at, 3)});
                at += 3;
                continue;
            }
        }
        queue_.push_back({Item::Kind::Data, pending_.substr(at, 1)});
        ++at;
    }
    pending_.erase(0, at);
    process();
}

// Works through what it received while it can print.
void ScriptedPrinter::process() {
    while (!queue_.empty() && !stopped()) {
        Item item = queue_.front();
        queue_.pop_front();
        switch (item.kind) {
            case Item::Kind::Data:
                printed_ += item.bytes;
                if (paperOutAfter_ > 0 && printed_.size() >= paperOutAfter_) {
                    paperOutAfter_ = 0;
                    paperOut_ = true;
                    packetIfOn();
                }
                break;
            case Item::Kind::ProcessId:
                ++processIdRequests_;
                if (answerProcessId_ && item.bytes.size() == 11 && item.bytes[5] == '0' &&
                    item.bytes[6] == '0') {
                    std::string id = item.bytes.substr(7, 4);
                    if (stale_ != StaleId::None) {
                        std::string stale = id;
                        stale[3] = stale[3] == '9' ? '0' : static_cast<char>(stale[3] + 1);
                        reply(std::string("\x37\x22", 2) + stale + std::string(1, '\0'));
                    }
                    if (stale_ != StaleId::Only)
                        reply(std::string("\x37\x22", 2) + id + std::string(1, '\0'));
                }
                break;
            case Item::Kind::PaperSensor:
                ++paperSensorRequests_;
                if (answerPaperSensor_) reply(std::string(1, '\0'));
                break;
            case Item::Kind::AutomaticStatus:
                automaticStatus_ = item.bytes[2] != 0;
                packetIfOn();
                break;
            case Item::Kind::Identification: {
                if (packetsBeforeReplies_) packetIfOn();
                char n = item.bytes[2];
                std::string text = n == 'C' ? model_ : n == 'A' ? "1.00" : "01/01/27";
                reply("_" + text + std::string(1, '\0'));
                break;
            }
        }
    }
    changed_.notify_all();
}

// DLE EOT n, answered at once: the fixed bits 0x12 and the state's bits.
void ScriptedPrinter::realTimeReply(unsigned char n) {
    if (!answerStatus_) return;
    if (packetsBeforeReplies_) packetIfOn();
    unsigned char status = 0x12;
    if (n == 1 && stopped()) status |= 0x08;
    if (n == 2 && coverOpen_) status |= 0x04;
    if (n == 2 && paperOut_) status |= 0x20;
    if (n == 4 && paperOut_) status |= 0x60;
    reply(std::string(1, static_cast<char>(status)));
}

std::string ScriptedPrinter::packet() const {
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(0x10 | (stopped() ? 0x08 : 0) | (coverOpen_ ? 0x20 : 0));
    bytes[2] = static_cast<char>(paperOut_ ? 0x0C : 0);
    return bytes;
}

void ScriptedPrinter::packetIfOn() {
    if (automaticStatus_) reply(packet());
}

void ScriptedPrinter::reply(const std::string& bytes) {
    if (connection_ == net::kNoSocket) return;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        long n = net::sendSome(connection_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0) return;
        if (n == 0 && !net::writable(connection_, 1000)) return;
        sent += static_cast<std::size_t>(n > 0 ? n : 0);
    }
}

void ScriptedPrinter::answerProcessId(bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerProcessId_ = answer;
}
void ScriptedPrinter::answerPaperSensor(bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerPaperSensor_ = answer;
}
void ScriptedPrinter::answerStatus(bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerStatus_ = answer;
}
void ScriptedPrinter::sendStaleProcessId(StaleId stale) {
    std::lock_guard<std::mutex> lock(mutex_);
    stale_ = stale;
}
void ScriptedPrinter::sendPacketsBeforeReplies(bool send) {
    std::lock_guard<std::mutex> lock(mutex_);
    packetsBeforeReplies_ = send;
}
void ScriptedPrinter::setPaperOut(bool out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paperOut_ == out) return;
    paperOut_ = out;
    packetIfOn();
    process();
}
void ScriptedPrinter::setCoverOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (coverOpen_ == open) return;
    coverOpen_ = open;
    packetIfOn();
    process();
}
void ScriptedPrinter::runOutOfPaperAfter(std::size_t printedBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    paperOutAfter_ = printedBytes;
}
void ScriptedPrinter::setModel(const std::string& model) {
    std::lock_guard<std::mutex> lock(mutex_);
    model_ = model;
}

std::string ScriptedPrinter::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}
std::string ScriptedPrinter::printed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return printed_;
}
bool ScriptedPrinter::holding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped() && !queue_.empty();
}
int ScriptedPrinter::processIdRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return processIdRequests_;
}
int ScriptedPrinter::paperSensorRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paperSensorRequests_;
}
bool ScriptedPrinter::automaticStatusOn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return automaticStatus_;
}
bool ScriptedPrinter::waitForPrinted(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return printed_.size() >= count; });
}
bool ScriptedPrinter::waitForAutomaticStatus(bool on, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return automaticStatus_ == on; });
}
bool ScriptedPrinter::waitForHolding(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return stopped() && !queue_.empty(); });
}

}  // namespace quilvane::testing
