// SPDX-License-Identifier: LGPL-2.1-or-later
// The list of the ports this machine offers.
#include <cstring>

#include "device/port_list.h"
#include "frame/call_frame.h"

using namespace quilvane;

QUILVANE_EXPORT(ListaPortas, (char* list, int size), (list, size)) {
    return callFrame(
        kExportName, Gate::None,
        [&] {
            if (!list || size <= 0) return 0;
            // An empty text until the whole list is in place: whatever stops
            // the call leaves no part of a list behind.
            list[0] = '\0';
            // A CUPS server that does not answer is given up as a network
            // printer's open is.
            int timeoutMs = libraryState().connectTimeoutMs;
            std::string text = portListText(systemPortSources(timeoutMs > 0 ? timeoutMs : 10000));
            if (text.size() >= static_cast<std::size_t>(size)) return 0;
            std::memcpy(list, text.c_str(), text.size() + 1);
            return 1;
        },
        "%d", size);
}
