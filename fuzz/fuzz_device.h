// SPDX-License-Identifier: LGPL-2.1-or-later
// A printer for the fuzzers: it takes every write and answers reads with
// the pieces it was given. It keeps no copy of what it is sent, so long runs
// use flat memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/device_interface.h"

namespace quilvane::fuzzing {

class FuzzDevice : public DeviceInterfaceCOM {
  public:
    // Replies handed out by successive reads, then nothing.
    std::vector<std::vector<unsigned char>> replies;
    std::size_t nextReply = 0;
    std::size_t bytesWritten = 0;

    int open(const char*) override { return 0; }
    int close() override { return 0; }
    int writeByte(int) override {
        ++bytesWritten;
        return 0;
    }
    int write(const unsigned char* bytes, int count) override {
        if (count > 0 && bytes) bytesWritten += static_cast<std::size_t>(count);
        return 0;
    }
    int read(unsigned char* buffer, int count) override {
        if (nextReply >= replies.size() || count <= 0) return 0;
        const std::vector<unsigned char>& reply = replies[nextReply++];
        std::size_t n = reply.size() < static_cast<std::size_t>(count)
                            ? reply.size()
                            : static_cast<std::size_t>(count);
        if (n) std::memcpy(buffer, reply.data(), n);
        return static_cast<int>(n);
    }
};

}  // namespace quilvane::fuzzing
