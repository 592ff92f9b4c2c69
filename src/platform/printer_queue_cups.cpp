// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues on Linux: CUPS, through libcups. The server is the one
// libcups finds itself (CUPS_SERVER, ~/.cups/client.conf, then the local
// scheduler). A job is one document of the raw format, which CUPS hands to
// the printer's device unfiltered.
//
// libcups is loaded when a queue is first used, not with the library: it
// brings TLS, Kerberos and service discovery libraries into the process,
// which a host that prints to serial or network printers has no use for.
//
// Every wait on the server is bounded. Each operation has a connection of
// its own, whose waits libcups ends when the time given runs out, and its
// requests are the plain IPP ones: the convenience functions of libcups that
// find a destination by name open connections of their own (to the default
// server, to service discovery), which wait a minute or more.
#include <cups/cups.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cups_library_posix.h"
#include "platform/no_sigpipe_posix.h"
#include "platform/platform.h"

namespace quilvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Deadline {
    Clock::time_point at;
    void startOver(int milliseconds) {
        at = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    bool passed() const { return Clock::now() >= at; }
    // At least 1 ms: libcups takes 0 as "do not connect".
    int leftMs() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now());
        return left.count() < 1 ? 1 : static_cast<int>(left.count());
    }
};

// libcups calls this each time a wait on the server has lasted a slice
// without news: 1 waits another slice, 0 gives up the operation.
int waitOn(http_t*, void* deadline) {
    return static_cast<const Deadline*>(deadline)->passed() ? 0 : 1;
}

constexpr double kWaitSliceSeconds = 0.25;

// One connection to the server, closed when it goes. Its waits end at the
// deadline, which each step sets anew.
class Connection {
  public:
    explicit Connection(const CupsLibrary& c) : c_(c) {}
    ~Connection() {
        if (http_) c_.close(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The lookup of the server's name and the connection, together within
    // timeoutMs; the deadline stands for what follows until startOver.
    bool open(int timeoutMs) {
        deadline_.startOver(timeoutMs);
        const char* host = c_.server();
        int port = c_.port();
        if (!host || !*host) return false;
        // A local socket (a path) and an IPv6 address in brackets need no
        // lookup, and libcups reads them itself. A name is looked up by the
        // library's bounded resolver, as for network printers: the lookup of
        // libcups takes as long as the system's resolver does.
        std::vector<http_addrlist_t> addresses;
        if (host[0] != '/' && host[0] != '[') {
            std::vector<SocketAddress> found;
            if (resolveHost(host, static_cast<std::uint16_t>(port), deadline_.leftMs(), found) !=
                    ResolveStatus::Resolved ||
                deadline_.passed())
                return false;
            addresses.resize(found.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                std::size_t length = static_cast<std::size_t>(found[i].length);
                if (length > sizeof addresses[i].addr) length = sizeof addresses[i].addr;
                std::memcpy(&addresses[i].addr, found[i].bytes, length);
                addresses[i].next = i + 1 < found.size() ? &addresses[i + 1] : nullptr;
            }
        }
        // Made unconnected (a time of 0), so that the time-out is in place
        // before the connection and its encryption, if any, are set up.
        http_ = c_.connect(host, port, addresses.empty() ? nullptr : addresses.data(), AF_UNSPEC,
                           c_.encryption(), 1, 0, nullptr);
        if (!http_) return false;
        c_.setTimeout(http_, kWaitSliceSeconds, waitOn, &deadline_);
        return c_.reconnect(http_, deadline_.leftMs(), nullptr) == 0;
    }
    void startOver(int timeoutMs) { deadline_.startOver(timeoutMs); }
    bool timedOut() const { return deadline_.passed(); }
    http_t* http() const { return http_; }

  private:
    const CupsLibrary& c_;
    http_t* http_ = nullptr;
    Deadline deadline_;
};

// The queue's URI, as libcups itself names a queue to the server.
void addPrinterUri(const CupsLibrary& c, ipp_t* request, const char* queue) {
    char uri[HTTP_MAX_URI];
    c.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", c.port(),
                  "/printers/%s", queue);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
}

// Create-Job: the job's number, 0 when the server refused it or gave no
// answer.
int createJob(const CupsLibrary& c, http_t* http, const char* queue, const char* jobName) {
    ipp_t* request = c.newRequest(IPP_OP_CREATE_JOB);
    addPrinterUri(c, request, queue);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                c.user());
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName);
    std::string resource = std::string("/printers/") + queue;
    ipp_t* response = c.doRequest(http, request, resource.c_str());  // frees the request
    int job = 0;
    if (response && c.lastError() <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t* id = c.findAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = c.getInteger(id, 0);
    }
    c.deleteMessage(response);
    return job;
}

// A job whose document did not arrive whole is taken off the queue, over a
// connection of its own: the one of the job may be in the middle of a
// request.
void cancelJob(const CupsLibrary& c, const char* queue, int job, int timeoutMs) {
    Connection server(c);
    if (!server.open(timeoutMs)) return;
    server.startOver(timeoutMs);
    c.cancelJob(server.http(), queue, job, 0);
}

}  // namespace

QueueLookup printerQueueFind(const char* queue, int timeoutMilliseconds) {
    const CupsLibrary& c = cupsLibrary();
    if (!c.loaded) return QueueLookup::Missing;
    // libcups writes to its connection with plain send(): a scheduler that
    // went away must not end the host with SIGPIPE.
    NoSigpipe quiet;
    Connection server(c);
    if (!server.open(timeoutMilliseconds)) return QueueLookup::NoServer;
    ipp_t* request = c.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    addPrinterUri(c, request, queue);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                "printer-name");
    ipp_t* response = c.doRequest(server.http(), request, "/");
    bool found = response && c.lastError() <= IPP_STATUS_OK_CONFLICTING;
    c.deleteMessage(response);
    if (found) return QueueLookup::Found;
    return !response && server.timedOut() ? QueueLookup::NoServer : QueueLookup::Missing;
}

bool printerQueueSubmit(const char* queue, const char* jobName, const unsigned char* bytes,
                        std::size_t count, int timeoutMilliseconds) {
    const CupsLibrary& c = cupsLibrary();
    if (!c.loaded) return false;
    NoSigpipe quiet;
    Connection server(c);
    if (!server.open(timeoutMilliseconds)) return false;
    server.startOver(timeoutMilliseconds);
    int job = createJob(c, server.http(), queue, jobName);
    if (job <= 0) return false;
    server.startOver(timeoutMilliseconds);
    if (c.startDocument(server.http(), queue, job, jobName, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        cancelJob(c, queue, job, timeoutMilliseconds);
        return false;
    }
    // The server has the whole time for each piece of the document: a large
    // job to a slow server goes through, one that takes nothing fails.
    const char* data = reinterpret_cast<const char*>(bytes);
    bool written = true;
    while (count > 0 && written) {
        std::size_t chunk = count > 65536 ? 65536 : count;
        server.startOver(timeoutMilliseconds);
        written = c.writeRequestData(server.http(), data, chunk) == HTTP_STATUS_CONTINUE;
        data += chunk;
        count -= chunk;
    }
    server.startOver(timeoutMilliseconds);
    ipp_status_t finished = c.finishDocument(server.http(), queue);
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        cancelJob(c, queue, job, timeoutMilliseconds);
        return false;
    }
    return true;
}

bool printerQueueUsableWhileUnloading() {
    return true;
}

}  // namespace quilvane::platform
