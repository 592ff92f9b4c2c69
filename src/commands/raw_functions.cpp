// SPDX-License-Identifier: LGPL-2.1-or-later
// Raw bytes, passed to the printer unchanged.
#include "frame/call_frame.h"

using namespace quilvane;

QUILVANE_EXPORT(ComandoTX, (const char* bytes, int count), (bytes, count)) {
    // The log shows the bytes as text up to their first zero, and never
    // reads past the count.
    int shown = bytes && count > 0 ? static_cast<int>(boundedLength(bytes, count)) : 0;
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            // A negative count or a missing buffer names no bytes to send.
            if (count < 0 || (!bytes && count > 0)) return 0;
            const auto* data = reinterpret_cast<const unsigned char*>(bytes ? bytes : "");
            return libraryState().currentDevice->write(data, count) == 0 ? 1 : 0;
        },
        "%.*s, %d", shown, bytes ? bytes : "", count);
}
