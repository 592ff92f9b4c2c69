#include "printer_double.h"

#include <chrono>

namespace quilvane::testing {

PrinterDouble::PrinterDouble(const std::string& model, const std::string& firmware,
                             const std::string& date) {
    replies_[modelRequest()] = model + '\0';
    replies_[firmwareRequest()] = firmware + '\0';
    replies_[dateRequest()] = date + '\0';
    // Printer online, no error, paper present, drawer closed: fixed bits only.
    replies_[statusRequest(1)] = std::string(1, '\x16');
    replies_[statusRequest(2)] = std::string(1, '\x12');
    replies_[statusRequest(4)] = std::string(1, '\x12');
}

void PrinterDouble::setReply(const std::string& request, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reply.empty())
        replies_.erase(request);
    else
        replies_[request] = reply;
}

void PrinterDouble::setObserver(std::function<void(const char*, std::size_t)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

std::string PrinterDouble::receive(const char* bytes, std::size_t count) {
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (observer_) observer_(bytes, count);
        for (std::size_t i = 0; i < count; ++i) {
            received_ += bytes[i];
            // Every request is three bytes long.
            if (received_.size() < 3) continue;
            auto reply = replies_.find(received_.substr(received_.size() - 3));
            if (reply != replies_.end()) answer += reply->second;
        }
    }
    arrived_.notify_all();
    return answer;
}

std::string PrinterDouble::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool PrinterDouble::waitForBytes(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.size() >= count; });
}

bool PrinterDouble::waitForText(const std::string& text, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.find(text) != std::string::npos; });
}

void PrinterDouble::noteReplySent() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++repliesSent_;
    }
    arrived_.notify_all();
}

bool PrinterDouble::waitForReplies(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return repliesSent_ >= count; });
}

}  // namespace quilvane::testing
