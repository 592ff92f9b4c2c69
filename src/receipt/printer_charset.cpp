// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/printer_charset.h"

#include "device/report.h"
#include "frame/code_pages.h"
#include "frame/library_state.h"

namespace quilvane {

int receiptCodePage() {
    const LibraryState& state = libraryState();
    return state.codePageSelected ? state.codePage : 850;
}

std::string toCodePage(const std::string& text, int page, std::size_t capacity) {
    std::string out;
    HostTextConverter converter(TextEncoding::Utf8, page);
    converter.onMissing(
        [&out, capacity](const unsigned char* bytes, std::size_t count, bool whole) {
            // Only the characters that still fit are told of.
            if (out.size() >= capacity) return;
            unsigned char shown = whole && count > 1 ? bytes[1] : bytes[0];
            report("Caracter acentuado nao localizado\n");
            report("char %c - %d\n", shown, static_cast<int>(static_cast<signed char>(shown)));
        });
    for (std::size_t at = 0; at < text.size() && out.size() < capacity; ++at)
        converter.put(static_cast<unsigned char>(text[at]), out);
    if (out.size() < capacity) converter.finish(out);
    if (out.size() > capacity) out.resize(capacity);
    return out;
}

}  // namespace quilvane
