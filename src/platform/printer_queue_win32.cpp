// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues on Windows: the spooler. A job is one document of the
// datatype "RAW", which the spooler passes to the printer's port unchanged
// (USB001, a network port, a share), whatever driver the queue has. The
// spooler is a service of this machine and its calls are local, so the
// library adds no time bound of its own (a queue set to print directly to
// the printer rather than spool waits as its port does).
#include <windows.h>
#include <winspool.h>

#include "platform/platform.h"

namespace quilvane::platform {

QueueLookup printerQueueFind(const char* queue, int timeoutMilliseconds) {
    (void)timeoutMilliseconds;
    HANDLE printer = nullptr;
    if (!::OpenPrinterA(const_cast<LPSTR>(queue), &printer, nullptr)) return QueueLookup::Missing;
    ::ClosePrinter(printer);
    return QueueLookup::Found;
}

bool printerQueueSubmit(const char* queue, const char* jobName, const unsigned char* bytes,
                        std::size_t count, int timeoutMilliseconds) {
    (void)timeoutMilliseconds;
    HANDLE printer = nullptr;
    if (!::OpenPrinterA(const_cast<LPSTR>(queue), &printer, nullptr)) return false;
    DOC_INFO_1A document{};
    document.pDocName = const_cast<LPSTR>(jobName);
    document.pOutputFile = nullptr;
    document.pDatatype = const_cast<LPSTR>("RAW");
    bool done = false;
    if (::StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&document)) != 0) {
        done = ::StartPagePrinter(printer) != 0;
        while (done && count > 0) {
            DWORD chunk = count > 0x100000 ? 0x100000 : static_cast<DWORD>(count);
            DWORD written = 0;
            done =
                ::WritePrinter(printer, const_cast<unsigned char*>(bytes), chunk, &written) != 0 &&
                written > 0;
            bytes += written;
            count -= written;
        }
        ::EndPagePrinter(printer);
        if (::EndDocPrinter(printer) == 0) done = false;
    }
    ::ClosePrinter(printer);
    return done;
}

// The library unloads under the loader lock, where the spooler, which
// loads libraries and talks to its service, must not be called.
bool printerQueueUsableWhileUnloading() {
    return false;
}

}  // namespace quilvane::platform
