// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues on Linux: CUPS, through libcups. The server is the one
// libcups finds itself (CUPS_SERVER, ~/.cups/client.conf, then the local
// scheduler). A job is one document of the raw format, which CUPS hands to
// the printer's device unfiltered.
//
// libcups is loaded when a queue is first used, not with the library: it
// brings TLS, Kerberos and service discovery libraries into the process,
// which a host that prints to serial or network printers has no use for.
#include <cups/cups.h>
#include <dlfcn.h>

#include "platform/no_sigpipe_posix.h"
#include "platform/platform.h"

namespace quilvane::platform {
namespace {

struct Cups {
    bool loaded = false;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
};

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The library's functions, or none when libcups is not installed; the
// library stays loaded for the life of the process once found.
const Cups& cups() {
    static const Cups functions = [] {
        Cups c;
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return c;
        c.loaded = bind(library, "cupsGetNamedDest", c.getNamedDest) &&
                   bind(library, "cupsFreeDests", c.freeDests) &&
                   bind(library, "cupsCreateJob", c.createJob) &&
                   bind(library, "cupsStartDocument", c.startDocument) &&
                   bind(library, "cupsWriteRequestData", c.writeRequestData) &&
                   bind(library, "cupsFinishDocument", c.finishDocument) &&
                   bind(library, "cupsCancelJob2", c.cancelJob);
        return c;
    }();
    return functions;
}

}  // namespace

bool printerQueueExists(const char* queue) {
    const Cups& c = cups();
    if (!c.loaded) return false;
    NoSigpipe quiet;
    cups_dest_t* dest = c.getNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (!dest) return false;
    c.freeDests(1, dest);
    return true;
}

bool printerQueueSubmit(const char* queue, const char* jobName, const unsigned char* bytes,
                        std::size_t count) {
    const Cups& c = cups();
    if (!c.loaded) return false;
    // libcups writes to its connection with plain send(): a scheduler that
    // went away must not end the host with SIGPIPE.
    NoSigpipe quiet;
    int job = c.createJob(CUPS_HTTP_DEFAULT, queue, jobName, 0, nullptr);
    if (job <= 0) return false;
    if (c.startDocument(CUPS_HTTP_DEFAULT, queue, job, jobName, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        c.cancelJob(CUPS_HTTP_DEFAULT, queue, job, 0);
        return false;
    }
    const char* data = reinterpret_cast<const char*>(bytes);
    bool written = true;
    while (count > 0 && written) {
        std::size_t chunk = count > 65536 ? 65536 : count;
        written = c.writeRequestData(CUPS_HTTP_DEFAULT, data, chunk) == HTTP_STATUS_CONTINUE;
        data += chunk;
        count -= chunk;
    }
    ipp_status_t finished = c.finishDocument(CUPS_HTTP_DEFAULT, queue);
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        c.cancelJob(CUPS_HTTP_DEFAULT, queue, job, 0);
        return false;
    }
    return true;
}

}  // namespace quilvane::platform
