// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/receipt_end_scanner.h"

#include <cstring>

namespace quilvane {
namespace {

constexpr unsigned char ESC = 0x1B, GS = 0x1D, DLE = 0x10;

// ESC and GS commands of a fixed length, by their function byte: with no
// parameter, with one, with two.
constexpr char kEscNone[] = "@2<LSimv\x0C";
constexpr char kEscOne[] = "! %-3=?EGJKMRTUVadertu{";
constexpr char kEscTwo[] = "$\\Bc";
constexpr char kGsNone[] = ":";
constexpr char kGsOne[] = "!/BEHITabfhjrw";
constexpr char kGsTwo[] = "$LPW\\";

bool among(const char* set, unsigned char c) {
    return c != 0 && std::strchr(set, c) != nullptr;
}

// What the head of a command tells about its length.
struct Length {
    enum Kind {
        NeedMore,    // the length depends on bytes not yet read
        Known,       // total bytes, the head included
        UntilZero,   // up to a zero byte, at most limit bytes after the head
        PrefixOnly,  // a DLE that begins no command: the next byte stands alone
    } kind;
    std::uint64_t total = 0;
    std::size_t limit = 0;
};

Length needMore() {
    return {Length::NeedMore};
}
Length known(std::uint64_t total) {
    return {Length::Known, total};
}
Length untilZero(std::size_t limit) {
    return {Length::UntilZero, 0, limit};
}

std::uint64_t word(const unsigned char* head, std::size_t at) {
    return head[at] | (std::uint64_t{head[at + 1]} << 8);
}

Length escLength(const unsigned char* head, std::size_t n) {
    unsigned char function = head[1];
    if (among(kEscNone, function)) return known(2);
    if (among(kEscOne, function)) return known(3);
    if (among(kEscTwo, function)) return known(4);
    switch (function) {
        case 'p':  // ESC p m t1 t2: the drawer pulse
            return known(5);
        case 'W':  // ESC W: the page mode area, eight bytes
            return known(10);
        case 'D':  // ESC D: at most 32 tab positions, then NUL
            return untilZero(33);
        case '*':  // ESC * m nL nH: n columns of 1 (8-dot) or 3 (24-dot) bytes
            if (n < 5) return needMore();
            return known(5 + word(head, 3) * (head[2] >= 32 ? 3 : 1));
        case '(':  // ESC ( fn pL pH: p bytes
            if (n < 5) return needMore();
            return known(5 + word(head, 3));
        default:
            return known(2);
    }
}

Length gsLength(const unsigned char* head, std::size_t n) {
    unsigned char function = head[1];
    if (among(kGsNone, function)) return known(2);
    if (among(kGsOne, function)) return known(3);
    if (among(kGsTwo, function)) return known(4);
    switch (function) {
        case '^':  // GS ^ r t m: run the macro
            return known(5);
        case 'V': {  // GS V m, and GS V m n for the forms that feed first
            if (n < 3) return needMore();
            unsigned char m = head[2];
            bool feeds = m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104;
            return known(feeds ? 4 : 3);
        }
        case 'k':  // GS k m: data up to NUL (m 0 to 6) or counted (m 65 to 79)
            if (n < 3) return needMore();
            if (head[2] <= 6) return untilZero(256);
            if (head[2] < 65 || head[2] > 79) return known(3);
            if (n < 4) return needMore();
            return known(4 + std::uint64_t{head[3]});
        case 'v':  // GS v 0 m xL xH yL yH: x bytes a row, y rows
            if (n < 3) return needMore();
            if (head[2] != '0') return known(3);
            if (n < 8) return needMore();
            return known(8 + word(head, 4) * word(head, 6));
        case '(':  // GS ( fn pL pH: p bytes
            if (n < 5) return needMore();
            return known(5 + word(head, 3));
        case '8':  // GS 8 L p1 p2 p3 p4: a 32-bit count
            if (n < 3) return needMore();
            if (head[2] != 'L') return known(3);
            if (n < 7) return needMore();
            return known(7 + (word(head, 3) | (word(head, 5) << 16)));
        case '*':  // GS * x y: x * y * 8 bytes
            if (n < 4) return needMore();
            return known(4 + std::uint64_t{head[2]} * head[3] * 8);
        default:
            return known(2);
    }
}

Length dleLength(const unsigned char* head, std::size_t n) {
    switch (head[1]) {
        case 0x04:  // DLE EOT n; n 7 and 8 take one more byte
            if (n < 3) return needMore();
            return known(head[2] == 7 || head[2] == 8 ? 4 : 3);
        case 0x05:  // DLE ENQ n
            return known(3);
        case 0x14:  // DLE DC4 fn ...
            if (n < 3) return needMore();
            switch (head[2]) {
                case 1:  // the drawer pulse, m t
                case 2:  // power off, a b
                    return known(5);
                case 7:
                    return known(4);
                case 8:
                    return known(10);
                default:
                    return known(3);
            }
        default:
            return {Length::PrefixOnly};
    }
}

Length lengthOf(const unsigned char* head, std::size_t n) {
    if (n < 2) return needMore();
    if (head[0] == ESC) return escLength(head, n);
    if (head[0] == GS) return gsLength(head, n);
    return dleLength(head, n);
}

bool endsReceipt(const unsigned char* head, std::size_t n) {
    if (head[0] == ESC) return head[1] == 'i' || head[1] == 'm' || head[1] == 'p';
    if (head[0] == GS) return head[1] == 'V';
    return n >= 3 && head[1] == 0x14 && head[2] == 1;
}

}  // namespace

void ReceiptEndScanner::reset() {
    headLength_ = 0;
    rest_ = 0;
    untilZero_ = 0;
}

void ReceiptEndScanner::scan(const unsigned char* bytes, std::size_t count, std::size_t offset,
                             std::vector<std::size_t>& ends) {
    // The command under way is over once the byte before `at` is read.
    auto finish = [&](std::size_t at) {
        if (endsReceipt(head_, headLength_)) ends.push_back(offset + at);
        headLength_ = 0;
    };
    std::size_t i = 0;
    while (i < count) {
        if (rest_ > 0) {
            // Parameters and data: skipped whole, whatever they hold.
            std::uint64_t available = count - i;
            std::uint64_t skip = rest_ < available ? rest_ : available;
            rest_ -= skip;
            i += static_cast<std::size_t>(skip);
            if (rest_ == 0) finish(i);
            continue;
        }
        unsigned char c = bytes[i++];
        if (untilZero_ > 0) {
            --untilZero_;
            if (c == 0 || untilZero_ == 0) {
                untilZero_ = 0;
                finish(i);
            }
            continue;
        }
        if (headLength_ == 0) {
            // Text and the other control bytes stand alone.
            if (c == ESC || c == GS || c == DLE) head_[headLength_++] = c;
            continue;
        }
        head_[headLength_++] = c;
        Length length = lengthOf(head_, headLength_);
        switch (length.kind) {
            case Length::NeedMore:
                if (headLength_ == kHeadBytes) headLength_ = 0;  // no command needs more
                break;
            case Length::Known:
                if (length.total <= headLength_)
                    finish(i);
                else
                    rest_ = length.total - headLength_;
                break;
            case Length::UntilZero:
                untilZero_ = length.limit;
                break;
            case Length::PrefixOnly:
                headLength_ = 0;
                --i;  // read again, as the first byte of what follows
                break;
        }
    }
}

}  // namespace quilvane
