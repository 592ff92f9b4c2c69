// SPDX-License-Identifier: LGPL-2.1-or-later
// Cuts the byte stream sent to a printer into commands. It knows how long
// each command is, not what it means. A command whose bytes have not all
// arrived is kept until more bytes come, so a stream may be fed in any
// pieces; finish() reports what is left at the end of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "command.h"

namespace quilvane::vprinter {

class Parser {
  public:
    using Sink = std::function<void(const Command&)>;

    // Commands declaring more data than this are reported as Oversized and
    // their data is skipped as it arrives, never held.
    static constexpr std::size_t kMaxCommandBytes = 8u << 20;
    // The zero-terminated forms (GS k m 0-6, ESC D) end within this many
    // bytes, or the command is unknown.
    static constexpr std::size_t kMaxTerminated = 512;

    explicit Parser(Sink sink) : sink_(std::move(sink)) {}

    void feed(const char* bytes, std::size_t count);
    void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
    // The end of the stream: a command still incomplete is reported as
    // Truncated and dropped.
    void finish();
    // The end of one connection: a command still incomplete (or the data
    // of an oversized one still being skipped) is reported as Truncated and
    // dropped, so the next connection starts from a clean stream. Returns
    // whether there was one.
    bool reset();
    // Bytes held for an incomplete command.
    std::size_t pending() const { return pending_.size() - start_; }
    // Whether a command is under way: bytes held or data still to skip.
    bool busy() const { return pending() > 0 || skipping_ > 0; }

  private:
    void parse(bool atEnd);
    Sink sink_;
    std::string pending_;
    std::size_t start_ = 0;
    std::size_t skipping_ = 0;   // data bytes of an oversized command still to drop
    std::string skippedHeader_;  // the header of the oversized command being skipped
};

}  // namespace quilvane::vprinter
