// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer queues of the CUPS server, for the port list: one
// CUPS-Get-Printers request (printers and classes) on a connection of its
// own, the server being the one libcups names (CUPS_SERVER,
// ~/.cups/client.conf, then the local scheduler). Every wait on it is
// bounded: the convenience functions of libcups that list destinations
// also browse the network and wait on the server as long as it keeps the
// connection.
//
// libcups is loaded when the list is first asked for, as for printing: it
// brings TLS, Kerberos and service discovery libraries into the process.
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cups_library_posix.h"
#include "platform/no_sigpipe_posix.h"
#include "platform/platform.h"
#include "platform/port_list.h"

namespace quilvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// libcups calls this each time a wait on the server has lasted a slice
// without news: 1 waits another slice, 0 gives the request up.
int waitOn(http_t*, void* deadline) {
    return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 1 ? 1 : static_cast<int>(left.count());  // libcups takes 0 as "later"
}

// A connection to the server within the time, or null.
http_t* connectBefore(const CupsLibrary& c, Clock::time_point& deadline) {
    const char* host = c.server();
    int port = c.port();
    if (!host || !*host) return nullptr;
    // A local socket (a path) and an address in brackets need no lookup; a
    // name is looked up by the library's bounded resolver, as for network
    // printers.
    std::vector<http_addrlist_t> addresses;
    if (host[0] != '/' && host[0] != '[') {
        std::vector<SocketAddress> found;
        if (resolveHost(host, static_cast<std::uint16_t>(port), millisecondsUntil(deadline),
                        found) != ResolveStatus::Resolved ||
            found.empty() || Clock::now() >= deadline)
            return nullptr;
        addresses.resize(found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            std::memset(&addresses[i], 0, sizeof addresses[i]);
            std::size_t length =
                std::min(static_cast<std::size_t>(found[i].length), sizeof addresses[i].addr);
            std::memcpy(&addresses[i].addr, found[i].bytes, length);
            addresses[i].next = i + 1 < found.size() ? &addresses[i + 1] : nullptr;
        }
    }
    // Made unconnected (a time of 0), so that the time-out is in place
    // before the connection and its encryption, if any, are set up.
    http_t* http = c.connect(host, port, addresses.empty() ? nullptr : addresses.data(), AF_UNSPEC,
                             c.encryption(), 1, 0, nullptr);
    if (!http) return nullptr;
    c.setTimeout(http, 0.25, waitOn, &deadline);
    if (c.reconnect(http, millisecondsUntil(deadline), nullptr) != 0) {
        c.close(http);
        return nullptr;
    }
    return http;
}

}  // namespace

std::vector<std::string> printerQueueNames(int timeoutMilliseconds) {
    std::vector<std::string> names;
    const CupsLibrary& c = cupsLibrary();
    if (!c.loaded) return names;
    // libcups writes to its connection with plain send(): a scheduler that
    // went away must not end the host with SIGPIPE.
    NoSigpipe quiet;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    http_t* http = connectBefore(c, deadline);
    if (!http) return names;
    ipp_t* request = c.newRequest(IPP_OP_CUPS_GET_PRINTERS);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                "printer-name");
    ipp_t* response = c.doRequest(http, request, "/");  // frees the request
    for (ipp_attribute_t* name = c.findAttribute(response, "printer-name", IPP_TAG_NAME); name;
         name = c.findNextAttribute(response, "printer-name", IPP_TAG_NAME))
        if (const char* text = c.getString(name, 0, nullptr)) names.emplace_back(text);
    c.deleteMessage(response);
    c.close(http);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace quilvane::platform
