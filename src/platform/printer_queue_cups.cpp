// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues on Linux: CUPS, through libcups. The server is the one
// libcups finds itself (CUPS_SERVER, ~/.cups/client.conf, then the local
// scheduler). A job is one document of the raw format, which CUPS hands to
// the printer's device unfiltered.
#include <cups/cups.h>

#include "platform/no_sigpipe_posix.h"
#include "platform/platform.h"

namespace quilvane::platform {

bool printerQueueExists(const char* queue) {
    NoSigpipe quiet;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    if (!dest) return false;
    cupsFreeDests(1, dest);
    return true;
}

bool printerQueueSubmit(const char* queue, const char* jobName, const unsigned char* bytes,
                        std::size_t count) {
    // libcups writes to its connection with plain send(): a scheduler that
    // went away must not end the host with SIGPIPE.
    NoSigpipe quiet;
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, jobName, 0, nullptr);
    if (job <= 0) return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, jobName, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
        return false;
    }
    const char* data = reinterpret_cast<const char*>(bytes);
    bool written = true;
    while (count > 0 && written) {
        std::size_t chunk = count > 65536 ? 65536 : count;
        written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, chunk) == HTTP_STATUS_CONTINUE;
        data += chunk;
        count -= chunk;
    }
    ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue);
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
        return false;
    }
    return true;
}

}  // namespace quilvane::platform
