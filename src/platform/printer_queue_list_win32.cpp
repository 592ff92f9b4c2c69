// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer queues of the Windows spooler, for the port list: the local
// printers and the printer connections (\\server\printer) of the user,
// by name only (level 4, which the spooler answers from the registry
// without asking any printer or server).
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/port_list.h"

namespace quilvane::platform {

std::vector<std::string> printerQueueNames(int timeoutMilliseconds) {
    (void)timeoutMilliseconds;  // the spooler is local
    std::vector<std::string> names;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    std::vector<BYTE> buffer;
    DWORD needed = 0;
    DWORD count = 0;
    // A printer added between the two calls asks for more room: a few rounds.
    for (int round = 0; round < 4; ++round) {
        BYTE* data = buffer.empty() ? nullptr : buffer.data();
        if (::EnumPrintersA(flags, nullptr, 4, data, static_cast<DWORD>(buffer.size()), &needed,
                            &count))
            break;
        count = 0;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return names;
        buffer.assign(needed, 0);
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    for (DWORD i = 0; i < count && printers; ++i)
        if (printers[i].pPrinterName && printers[i].pPrinterName[0] != '\0')
            names.emplace_back(printers[i].pPrinterName);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace quilvane::platform
