// SPDX-License-Identifier: LGPL-2.1-or-later
// Plain text, the library version and the logging switch.
#include <climits>
#include <cstring>

#include "frame/call_frame.h"
#include "frame/code_pages.h"

using namespace quilvane;

namespace {

// A device write takes at most INT_MAX bytes: a longer text goes out in
// pieces of that size, in order, the first failed piece ending it. Any text
// up to INT_MAX bytes is one write, as it always was.
int sendText(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    do {  // at least one write, also of nothing
        int piece = length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
        if (libraryState().currentDevice->write(bytes, piece) != 0) return 0;
        bytes += piece;
        length -= static_cast<std::size_t>(piece);
    } while (length > 0);
    return 1;
}

}  // namespace

QUILVANE_EXPORT(ImprimeTexto, (const char* text), (text)) {
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            // The text goes out as it is: no line end, and no code page change
            // unless the host named its text's encoding (CodificacaoTexto).
            std::size_t length = text ? std::strlen(text) : 0;
            if (convertsHostText()) {
                std::string converted = hostTextToPrinter(text, length);
                return sendText(converted.data(), converted.size());
            }
            return sendText(text ? text : "", length);
        },
        "%s", text);
}

QUILVANE_EXPORT(VersaoLib, (char* version), (version)) {
    constexpr std::size_t kVersionBytes = 9;  // "01.00.00" and its zero
    int shown = version ? static_cast<int>(boundedLength(version, kVersionBytes - 1)) : 0;
    return callFrame(
        kExportName, Gate::None,
        [&] {
            if (!version) return 0;
            std::memcpy(version, "01.00.00", kVersionBytes);
            return 1;
        },
        "%.*s", shown, version ? version : "");
}

// Not logged itself, neither before nor after.
extern "C" QUILVANE_API int QUILVANE_CALL VEK_HabilitarLog(int enable) {
    setLogEnabled(enable != 0);
    return 1;
}

// One function under both names. The alias names the assembler symbol,
// which carries the stdcall decoration on 32-bit Windows (64-bit Windows has
// one calling convention and no decoration).
#if defined(_WIN32) && !defined(_WIN64)
#define QUILVANE_HABILITAR_LOG_SYMBOL "VEK_HabilitarLog@4"
#else
#define QUILVANE_HABILITAR_LOG_SYMBOL "VEK_HabilitarLog"
#endif
extern "C" QUILVANE_API int QUILVANE_CALL ZAL_HabilitarLog(int enable)
    __attribute__((alias(QUILVANE_HABILITAR_LOG_SYMBOL)));
