// SPDX-License-Identifier: LGPL-2.1-or-later
#include "sat/printer_charset.h"

#include <cstdint>

#include "device/report.h"

namespace quilvane {
namespace {

// The characters of code page 850 positions 0x80 to 0xFF. Every Latin-1
// letter and sign is among them, so any Portuguese text prints whole.
constexpr std::uint16_t kCodePage850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The code page 850 byte of a character, 0 when it has none.
unsigned char codePageByte(std::uint32_t codePoint) {
    for (int i = 0; i < 128; ++i) {
        if (kCodePage850[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

bool continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    std::uint32_t codePoint;
    std::size_t length;  // bytes taken from the text
    bool valid;
};

// One UTF-8 sequence at text[at]; a malformed one takes a single byte.
Decoded decode(const std::string& text, std::size_t at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 0;
    if (length == 0 || at + length > text.size()) return {lead, 1, false};
    std::uint32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!continues(next)) return {lead, 1, false};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    bool shortest =
        (length == 3 && codePoint >= 0x800) || (length == 4 && codePoint >= 0x10000) || length == 2;
    bool inRange = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    if (!shortest || !inRange) return {lead, 1, false};
    return {codePoint, length, true};
}

}  // namespace

std::size_t toCodePage850(const std::string& text, unsigned char* out, std::size_t capacity) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size() && count < capacity) {
        unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out[count++] = byte;
            ++at;
            continue;
        }
        Decoded character = decode(text, at);
        unsigned char printable = character.valid ? codePageByte(character.codePoint) : 0;
        if (printable == 0) {
            // The message shows the byte after the lead byte: for the
            // accented letters, the one that tells them apart.
            unsigned char shown = character.valid ? static_cast<unsigned char>(text[at + 1]) : byte;
            report("Caracter acentuado nao localizado\n");
            report("char %c - %d\n", shown, static_cast<int>(static_cast<signed char>(shown)));
            printable = '?';
        }
        out[count++] = printable;
        at += character.length;
    }
    return count;
}

}  // namespace quilvane
