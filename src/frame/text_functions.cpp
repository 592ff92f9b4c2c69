// SPDX-License-Identifier: LGPL-2.1-or-later
// Plain text, the library version and the logging switch.
#include <cstring>

#include "frame/call_frame.h"
#include "frame/code_pages.h"

using namespace quilvane;

QUILVANE_EXPORT(ImprimeTexto, (const char* text), (text)) {
    return callFrame(
        "ZAL_ImprimeTexto", Gate::Port,
        [&] {
            // The text goes out as it is: no line end, and no code page change
            // unless the host named its text's encoding (CodificacaoTexto).
            std::size_t length = text ? std::strlen(text) : 0;
            if (convertsHostText()) {
                std::string converted = hostTextToPrinter(text, length);
                const auto* bytes = reinterpret_cast<const unsigned char*>(converted.data());
                return libraryState().currentDevice->write(bytes,
                                                           static_cast<int>(converted.size())) == 0
                           ? 1
                           : 0;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
            return libraryState().currentDevice->write(bytes, static_cast<int>(length)) == 0 ? 1
                                                                                             : 0;
        },
        "%s", text);
}

QUILVANE_EXPORT(VersaoLib, (char* version), (version)) {
    constexpr std::size_t kVersionBytes = 9;  // "01.00.00" and its zero
    int shown = version ? static_cast<int>(boundedLength(version, kVersionBytes - 1)) : 0;
    return callFrame(
        "ZAL_VersaoLib", Gate::None,
        [&] {
            if (!version) return 0;
            std::memcpy(version, "01.00.00", kVersionBytes);
            return 1;
        },
        "%.*s", shown, version ? version : "");
}

// Not logged itself, neither before nor after.
extern "C" QUILVANE_API int QUILVANE_CALL VEK_HabilitarLog(int enable) {
    libraryState().logEnabled = enable != 0 ? 1 : 0;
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
