// SPDX-License-Identifier: LGPL-2.1-or-later
// A device that records what it is asked to do, for byte-exact tests.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "frame/device_interface.h"

namespace quilvane::testing {

class RecordingDevice : public DeviceInterfaceCOM {
  public:
    // Each write call's bytes, in order; writeByte calls appear as one byte.
    std::vector<std::string> writes;
    std::vector<std::string> configures;
    std::vector<std::string> opens;
    int closes = 0;
    int reads = 0;
    // Replies handed out by successive reads (nothing once they run out).
    std::deque<std::string> replies;
    // Answers a printer gives: a write of a key's bytes makes its value
    // waiting input, which reads take before any of the replies above.
    std::map<std::string, std::string> answers;
    std::string waiting;
    // The write call (counting from 1) that fails, 0 for none.
    int failWriteNumber = 0;
    // Every write fails, as on a printer that went away.
    bool failAllWrites = false;
    int openResult = 0;
    int kindValue = 0;
    // Set to the device's own flag when it is destroyed.
    bool* destroyed = nullptr;

    ~RecordingDevice() override {
        if (destroyed) *destroyed = true;
    }

    int configure(const char* settings) override {
        configures.emplace_back(settings);
        return 0;
    }
    int open(const char* name) override {
        opens.emplace_back(name);
        return openResult;
    }
    int writeByte(int b) override {
        unsigned char byte = static_cast<unsigned char>(b);
        return write(&byte, 1);
    }
    int write(const unsigned char* bytes, int count) override {
        writes.emplace_back(reinterpret_cast<const char*>(bytes), count > 0 ? count : 0);
        auto answer = answers.find(writes.back());
        if (answer != answers.end()) waiting += answer->second;
        return failAllWrites || static_cast<int>(writes.size()) == failWriteNumber ? 1 : 0;
    }
    int close() override {
        ++closes;
        return 1;
    }
    int read(unsigned char* buffer, int count) override {
        ++reads;
        if (!waiting.empty()) {
            int n =
                static_cast<int>(waiting.size()) < count ? static_cast<int>(waiting.size()) : count;
            for (int i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(waiting[i]);
            waiting.erase(0, static_cast<std::size_t>(n));
            return n;
        }
        if (replies.empty()) return 0;
        std::string reply = replies.front();
        replies.pop_front();
        int n = static_cast<int>(reply.size()) < count ? static_cast<int>(reply.size()) : count;
        for (int i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(reply[i]);
        return n;
    }
    int kind() override { return kindValue; }

    std::string allBytes() const {
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }
};

}  // namespace quilvane::testing
