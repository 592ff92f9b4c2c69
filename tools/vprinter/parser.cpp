// SPDX-License-Identifier: LGPL-2.1-or-later
#include "parser.h"

#include <cstdio>

namespace quilvane::vprinter {

namespace {

constexpr std::uint8_t ESC = 0x1B, GS = 0x1D, DLE = 0x10, FS = 0x1C;

// What the parser can say about the bytes at the front of the stream.
struct Cut {
    enum Status { Complete, NeedMore, Invalid, TooLong } status;
    std::size_t length;     // Complete: bytes of the command; Invalid: bytes to skip;
                            // TooLong: the header bytes
    std::size_t total = 0;  // TooLong: the whole declared length
};

Cut complete(std::size_t n) {
    return {Cut::Complete, n};
}
Cut needMore() {
    return {Cut::NeedMore, 0};
}
Cut invalid(std::size_t n) {
    return {Cut::Invalid, n};
}

class Reader {
  public:
    Reader(const std::uint8_t* p, std::size_t available) : p_(p), available_(available) {}
    bool has(std::size_t n) const { return available_ >= n; }
    std::uint8_t at(std::size_t i) const { return p_[i]; }
    std::size_t word(std::size_t i) const { return p_[i] | (std::size_t(p_[i + 1]) << 8); }
    std::size_t available() const { return available_; }

    // A command of a fixed length.
    Cut fixed(std::size_t n) const { return has(n) ? complete(n) : needMore(); }
    // A header of `header` bytes followed by data whose size `size` computes
    // from the header.
    template <typename Size>
    Cut sized(std::size_t header, Size size) const {
        if (!has(header)) return needMore();
        std::size_t total = header + size();
        if (total > Parser::kMaxCommandBytes) return {Cut::TooLong, header, total};
        return fixed(total);
    }
    // Bytes from `from` up to and including a zero byte.
    Cut terminated(std::size_t from) const {
        for (std::size_t i = from; i < available_; ++i) {
            if (p_[i] == 0) return complete(i + 1);
            if (i - from >= Parser::kMaxTerminated) return invalid(from);
        }
        return needMore();
    }

  private:
    const std::uint8_t* p_;
    std::size_t available_;
};

// ESC x: lengths of the commands of the ESC set.
Cut cutEscape(const Reader& r) {
    if (!r.has(2)) return needMore();
    switch (r.at(1)) {
        case '@':
        case '<':
        case '2':
        case 'L':
        case 'S':
        case 'i':
        case 'm':
        case 'v':
        case 0x0C:
            return r.fixed(2);
        case 'c':
            // ESC c 3 n, ESC c 4 n, ESC c 5 n (panel and sensor settings).
            if (!r.has(3)) return needMore();
            if (r.at(2) < '3' || r.at(2) > '5') return invalid(2);
            return r.fixed(4);
        case '!':
        case 'E':
        case 'M':
        case '-':
        case 'a':
        case 't':
        case 'd':
        case 'J':
        case '3':
        case 'G':
        case 'V':
        case '{':
        case 'R':
        case ' ':
        case '%':
        case 'r':
        case 'U':
        case '=':
        case 'T':
        case 'e':
        case 'u':
        case 'K':
            return r.fixed(3);
        case '$':
        case '\\':
        case 'B':
            return r.fixed(4);
        case 'W':
            return r.fixed(10);  // ESC W: the page mode print area, eight bytes
        case 'p':
            return r.fixed(5);  // ESC p m t1 t2
        case 'D':
            return r.terminated(2);  // tab positions, ended by NUL
        case '*':
            // ESC * m nL nH: n columns of 1 (8-dot) or 3 (24-dot) bytes.
            return r.sized(5, [&] { return r.word(3) * (r.at(2) >= 32 ? 3 : 1); });
        case '&': {
            // ESC & y c1 c2 [x d1...d(y*x)]...: user-defined characters.
            if (!r.has(5)) return needMore();
            std::size_t y = r.at(2), first = r.at(3), last = r.at(4);
            if (last < first) return invalid(5);
            std::size_t at = 5;
            for (std::size_t c = first; c <= last; ++c) {
                if (!r.has(at + 1)) return needMore();
                at += 1 + y * r.at(at);
                if (at > Parser::kMaxCommandBytes) return invalid(5);
            }
            return r.fixed(at);
        }
        case '(':
            return r.sized(5, [&] { return r.word(3); });  // ESC ( fn pL pH ...
        default:
            return invalid(2);
    }
}

// GS x: lengths of the commands of the GS set.
Cut cutGroup(const Reader& r) {
    if (!r.has(2)) return needMore();
    switch (r.at(1)) {
        case '!':
        case 'I':
        case 'H':
        case 'f':
        case 'h':
        case 'w':
        case 'B':
        case 'a':
        case 'r':
        case 'b':
        case 'T':
        case '/':
        case 'E':
        case 'J':
        case 'j':
        case 'V':
            if (r.at(1) == 'V') {
                // GS V m, or GS V m n for the feeding forms 65, 66, 97, 98, 103, 104.
                if (!r.has(3)) return needMore();
                std::uint8_t m = r.at(2);
                bool feeds = m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104;
                return r.fixed(feeds ? 4 : 3);
            }
            return r.fixed(3);
        case ':':
            return r.fixed(2);
        case 'L':
        case 'W':
        case 'P':
        case '$':
        case '\\':
            return r.fixed(4);
        case '^':
            return r.fixed(5);
        case 'k': {
            if (!r.has(3)) return needMore();
            std::uint8_t m = r.at(2);
            if (m <= 6) return r.terminated(3);
            if (m >= 65 && m <= 79) return r.sized(4, [&] { return std::size_t(r.at(3)); });
            return invalid(3);
        }
        case 'v':
            // GS v 0 m xL xH yL yH: x bytes per row, y rows.
            if (!r.has(3)) return needMore();
            if (r.at(2) != '0') return invalid(3);
            return r.sized(8, [&] { return r.word(4) * r.word(6); });
        case '*':
            return r.sized(4, [&] { return std::size_t(r.at(2)) * r.at(3) * 8; });
        case '(':
            return r.sized(5, [&] { return r.word(3); });  // GS ( fn pL pH ...
        case '8':
            // GS 8 L p1 p2 p3 p4: a 32-bit length.
            if (!r.has(3)) return needMore();
            if (r.at(2) != 'L') return invalid(3);
            return r.sized(7, [&] { return r.word(3) | (r.word(5) << 16); });
        case 'C':
            // GS C 0 n m, GS C 1 aL aH bL bH n r, GS C 2 nL nH, GS C ; ... (counters).
            if (!r.has(3)) return needMore();
            switch (r.at(2)) {
                case '0':
                    return r.fixed(5);
                case '1':
                    return r.fixed(9);
                case '2':
                    return r.fixed(5);
                case ';':
                    return r.terminated(3);
                default:
                    return invalid(3);
            }
        default:
            return invalid(2);
    }
}

// DLE x: the real-time commands.
Cut cutRealTime(const Reader& r) {
    if (!r.has(2)) return needMore();
    switch (r.at(1)) {
        case 0x04:  // DLE EOT n (n 7 and 8 carry one more byte)
            if (!r.has(3)) return needMore();
            return r.fixed(r.at(2) == 7 || r.at(2) == 8 ? 4 : 3);
        case 0x05:  // DLE ENQ n
            return r.fixed(3);
        case 0x14:  // DLE DC4 fn ...
            if (!r.has(3)) return needMore();
            switch (r.at(2)) {
                case 1:
                case 2:
                case 3:
                    return r.fixed(5);
                case 7:
                    return r.fixed(4);
                case 8:
                    return r.fixed(10);
                default:
                    return invalid(3);
            }
        default:
            return invalid(2);
    }
}

// FS x: the FS set (the multi-byte character and NV image commands).
Cut cutFieldSep(const Reader& r) {
    if (!r.has(2)) return needMore();
    switch (r.at(1)) {
        case '&':
        case '.':
            return r.fixed(2);
        case '!':
        case '-':
        case 'C':
        case 'W':
            return r.fixed(3);
        case 'S':
        case 'p':
            return r.fixed(4);
        case '(':
            return r.sized(5, [&] { return r.word(3); });
        case 'q': {
            // FS q n [xL xH yL yH d...]n: n images of x * y * 8 bytes each.
            if (!r.has(3)) return needMore();
            std::size_t at = 3;
            for (std::size_t i = 0; i < r.at(2); ++i) {
                if (!r.has(at + 4)) return needMore();
                at += 4 + r.word(at) * r.word(at + 2) * 8;
                if (at > Parser::kMaxCommandBytes) return {Cut::TooLong, 3, at};
            }
            return r.fixed(at);
        }
        default:
            return invalid(2);
    }
}

CommandKind kindOf(std::uint8_t intro) {
    switch (intro) {
        case ESC:
            return CommandKind::Escape;
        case GS:
            return CommandKind::Group;
        case DLE:
            return CommandKind::RealTime;
        default:
            return CommandKind::FieldSep;
    }
}

}  // namespace

void Parser::feed(const char* bytes, std::size_t count) {
    std::size_t used = 0;
    if (skipping_ > 0) {
        used = count < skipping_ ? count : skipping_;
        skipping_ -= used;
    }
    pending_.append(bytes + used, count - used);
    parse(false);
}

bool Parser::reset() {
    if (!busy()) return false;
    Command command;
    command.kind = CommandKind::Truncated;
    command.bytes = skipping_ > 0 ? skippedHeader_ : pending_.substr(start_);
    pending_.clear();
    start_ = 0;
    skipping_ = 0;
    skippedHeader_.clear();
    sink_(command);
    return true;
}

void Parser::finish() {
    parse(true);
    if (pending() > 0) {
        Command command;
        command.kind = CommandKind::Truncated;
        command.bytes = pending_.substr(start_);
        pending_.clear();
        start_ = 0;
        sink_(command);
    }
    skipping_ = 0;
}

void Parser::parse(bool atEnd) {
    while (start_ < pending_.size() && skipping_ == 0) {
        auto* p = reinterpret_cast<const std::uint8_t*>(pending_.data()) + start_;
        std::size_t available = pending_.size() - start_;
        Command command;
        if (p[0] >= 0x20) {
            // A run of text goes out at once; it does not wait for more.
            std::size_t n = 1;
            while (n < available && p[n] >= 0x20) ++n;
            command.kind = CommandKind::Text;
            command.bytes.assign(reinterpret_cast<const char*>(p), n);
            start_ += n;
            sink_(command);
            continue;
        }
        if (p[0] != ESC && p[0] != GS && p[0] != DLE && p[0] != FS) {
            command.kind = CommandKind::Control;
            command.intro = p[0];
            command.bytes.assign(1, static_cast<char>(p[0]));
            start_ += 1;
            sink_(command);
            continue;
        }
        Reader reader(p, available);
        Cut cut = p[0] == ESC   ? cutEscape(reader)
                  : p[0] == GS  ? cutGroup(reader)
                  : p[0] == DLE ? cutRealTime(reader)
                                : cutFieldSep(reader);
        if (cut.status == Cut::NeedMore) break;
        std::size_t length = cut.length;
        if (cut.status == Cut::Complete) {
            command.kind = kindOf(p[0]);
            command.intro = p[0];
            command.code = p[1];
        } else if (cut.status == Cut::Invalid) {
            command.kind = CommandKind::Unknown;
        } else {
            command.kind = CommandKind::Oversized;
            command.intro = p[0];
            command.code = p[1];
        }
        command.bytes.assign(reinterpret_cast<const char*>(p), length);
        start_ += length;
        if (cut.status == Cut::TooLong) {
            // Drop the declared data, from what is held now and from what comes later.
            std::size_t data = cut.total - length;
            std::size_t held = pending_.size() - start_;
            std::size_t now = data < held ? data : held;
            start_ += now;
            skipping_ = data - now;
            if (skipping_ > 0) skippedHeader_ = command.bytes;
        }
        sink_(command);
    }
    (void)atEnd;
    // Keep the held bytes small: drop what has been parsed.
    if (start_ > 0 && (start_ == pending_.size() || start_ > 65536)) {
        pending_.erase(0, start_);
        start_ = 0;
    }
}

std::string hexBytes(const std::string& bytes, std::size_t limit) {
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
        if (!out.empty()) out += ' ';
        out += two;
    }
    if (bytes.size() > limit) out += " ...";
    return out;
}

std::string commandName(const Command& command) {
    auto printable = [](std::uint8_t c) {
        return c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                     : hexBytes(std::string(1, static_cast<char>(c)));
    };
    switch (command.kind) {
        case CommandKind::Text:
            return "text";
        case CommandKind::Unknown:
            return "unknown";
        case CommandKind::Truncated:
            return "truncated";
        case CommandKind::Control:
            switch (command.intro) {
                case 0x0A:
                    return "LF";
                case 0x0D:
                    return "CR";
                case 0x09:
                    return "HT";
                case 0x0C:
                    return "FF";
                case 0x00:
                    return "NUL";
                default:
                    return "control " + printable(command.intro);
            }
        default:
            break;
    }
    std::string name;
    switch (command.intro) {
        case ESC:
            name = "ESC ";
            break;
        case GS:
            name = "GS ";
            break;
        case DLE:
            name = "DLE ";
            break;
        default:
            name = "FS ";
            break;
    }
    if (command.intro == DLE) {
        switch (command.code) {
            case 0x04:
                return "DLE EOT";
            case 0x05:
                return "DLE ENQ";
            case 0x14:
                return "DLE DC4";
            default:
                break;
        }
    }
    name += printable(command.code);
    // The families that name their function in the next byte.
    bool family = command.code == '(' || (command.intro == GS && command.code == '8');
    if (family || (command.intro == GS && command.code == 'v'))
        name += " " + printable(command.arg(0));
    return name;
}

}  // namespace quilvane::vprinter
