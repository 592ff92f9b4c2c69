// SPDX-License-Identifier: LGPL-2.1-or-later
// One command of the byte stream sent to a printer, as the parser cuts it
// out: which command it is and its bytes, without any meaning attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quilvane::vprinter {

enum class CommandKind {
    Text,       // a run of printable bytes (20 and above)
    Control,    // a single control byte such as LF, CR, HT or NUL
    Escape,     // ESC x ...
    Group,      // GS x ...
    RealTime,   // DLE x ...
    FieldSep,   // FS x ...
    Unknown,    // bytes the parser recognises no command in; skipped
    Truncated,  // a command whose bytes ended before it was complete
    Oversized,  // a command declaring more data than the printer takes; its data is skipped
};

struct Command {
    CommandKind kind = CommandKind::Text;
    // ESC, GS, DLE, FS or the control byte; 0 for text and the kinds below Unknown.
    std::uint8_t intro = 0;
    // The byte that follows the introducer ('a' for ESC a); 0 where there is none.
    std::uint8_t code = 0;
    // Every byte of the command, introducer included (only the header of an
    // oversized command).
    std::string bytes;

    // The bytes after the introducer and the code.
    std::string args() const { return bytes.size() > 2 ? bytes.substr(2) : std::string(); }
    // Argument byte i (0 is the first after the code), 0 beyond the end.
    std::uint8_t arg(std::size_t i) const {
        return i + 2 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 2]) : 0;
    }
};

// "ESC a", "GS ( k", "LF", "text": a short name of the command for event logs.
std::string commandName(const Command& command);
// The bytes as upper-case hexadecimal pairs separated by blanks.
std::string hexBytes(const std::string& bytes, std::size_t limit = 64);

}  // namespace quilvane::vprinter
