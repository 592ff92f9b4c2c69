// SPDX-License-Identifier: LGPL-2.1-or-later
#include "sat/printer_charset.h"

#include <cstdint>

#include "frame/code_pages.h"
#include "frame/library_state.h"
#include "frame/report.h"

namespace quilvane {
namespace {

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
    return toCodePage(text, 850, out, capacity);
}

int receiptCodePage() {
    const LibraryState& state = libraryState();
    return state.codePageSelected ? state.codePage : 850;
}

std::size_t toCodePage(const std::string& text, int page, unsigned char* out,
                       std::size_t capacity) {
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
        unsigned char printable = character.valid ? codePageByte(page, character.codePoint) : 0;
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
