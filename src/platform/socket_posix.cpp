// SPDX-License-Identifier: LGPL-2.1-or-later
// TCP through BSD sockets, standing in for Windows Sockets 2.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/poll_posix.h"

namespace quilvane::platform {

bool socketLibraryStart() {
    return true;
}
void socketLibraryRelease() {}

namespace {
// A receipt is many small writes, some right after a reply was read: with
// Nagle's algorithm each waited for the printer's delayed acknowledgement
// (40 ms on Linux). The bytes and their order are the same either way.
int sendAtOnce(int fd) {
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}
}  // namespace

SocketHandle socketOpenTcp() {
    int fd = sendAtOnce(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    return fd < 0 ? kNoSocket : fd;
}

bool parseIPv4Address(const char* text, std::uint32_t& addressNetworkOrder) {
    std::string address(text);
    std::size_t colon = address.find(':');
    if (colon != std::string::npos) {
        // As on Windows, a port after the address is accepted (and not used).
        std::string port = address.substr(colon + 1);
        if (port.empty()) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        if (port.size() > 5 || std::stol(port) > 65535) return false;
        address.resize(colon);
    }
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    addressNetworkOrder = parsed.s_addr;
    return true;
}

bool socketConnect(SocketHandle socket, std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = addressNetworkOrder;
    for (;;) {
        if (::connect(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&target),
                      sizeof target) == 0)
            return true;
        if (errno != EINTR) return false;
        // An interrupted connect goes on in the background; wait for its end.
        pollfd pfd{static_cast<int>(socket), POLLOUT, 0};
        while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length);
        return error == 0;
    }
}

void socketSetNonBlocking(SocketHandle socket) {
    int fd = static_cast<int>(socket);
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

SendStatus socketSend(SocketHandle socket, const unsigned char* bytes, std::size_t count,
                      std::size_t& sent) {
    sent = 0;
    for (;;) {
        // MSG_NOSIGNAL: a closed connection is an error result, not SIGPIPE
        // in the host process.
        ssize_t n = ::send(static_cast<int>(socket), bytes, count, MSG_NOSIGNAL);
        if (n >= 0) {
            sent = static_cast<std::size_t>(n);
            return SendStatus::Sent;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return SendStatus::WouldBlock;
        return SendStatus::Failed;
    }
}

WaitStatus socketWaitWritable(SocketHandle socket, int timeoutMilliseconds) {
    return waitForEvents(static_cast<int>(socket), POLLOUT, POLLERR, timeoutMilliseconds);
}

WaitStatus socketWaitReadable(SocketHandle socket, int timeoutMilliseconds) {
    return waitForEvents(static_cast<int>(socket), POLLIN, 0, timeoutMilliseconds);
}

int socketReceive(SocketHandle socket, unsigned char* buffer, int count) {
    for (;;) {
        ssize_t n = ::recv(static_cast<int>(socket), buffer,
                           count > 0 ? static_cast<std::size_t>(count) : 0, 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

void socketDiscardInput(SocketHandle socket, std::size_t limit) {
    int fd = static_cast<int>(socket);
    unsigned char scrap[256];
    while (limit > 0) {
        // Only what has arrived: the count first, so the receive never waits
        // and never fails for want of data.
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) return;
        std::size_t take = static_cast<std::size_t>(waiting);
        if (take > sizeof scrap) take = sizeof scrap;
        if (take > limit) take = limit;
        ssize_t n = ::recv(fd, scrap, take, MSG_DONTWAIT);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        limit -= static_cast<std::size_t>(n);
    }
}

SocketAddress ipv4SocketAddress(std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = addressNetworkOrder;
    SocketAddress address;
    address.family = AF_INET;
    address.length = sizeof target;
    std::memcpy(address.bytes, &target, sizeof target);
    return address;
}

namespace {

void collectAddresses(const addrinfo* list, std::vector<SocketAddress>& addresses) {
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(SocketAddress::bytes)) continue;
        SocketAddress address;
        address.family = a->ai_family;
        address.length = static_cast<int>(a->ai_addrlen);
        std::memcpy(address.bytes, a->ai_addr, a->ai_addrlen);
        addresses.push_back(address);
    }
}

// A lookup that outlived its time: glibc's resolver thread may still write
// into it, so it is only freed once it has ended, at a later lookup.
struct PendingLookup {
    gaicb request{};
    addrinfo hints{};
    std::string host;
    std::string service;
};
// Threads of different printers look host names up at once.
std::mutex gAbandonedMutex;
std::vector<PendingLookup*> gAbandoned;

void freeEndedLookups() {
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    for (auto it = gAbandoned.begin(); it != gAbandoned.end();) {
        if (::gai_error(&(*it)->request) != EAI_INPROGRESS) {
            if ((*it)->request.ar_result) ::freeaddrinfo((*it)->request.ar_result);
            delete *it;
            it = gAbandoned.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

ResolveStatus resolveHost(const char* host, std::uint16_t port, int timeoutMilliseconds,
                          std::vector<SocketAddress>& addresses) {
    addresses.clear();
    std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    if (timeoutMilliseconds <= 0) {
        addrinfo* list = nullptr;
        if (::getaddrinfo(host, service.c_str(), &hints, &list) != 0)
            return ResolveStatus::NotFound;
        collectAddresses(list, addresses);
        ::freeaddrinfo(list);
        return addresses.empty() ? ResolveStatus::NotFound : ResolveStatus::Resolved;
    }

    // getaddrinfo_a runs the lookup in glibc's own helper thread, so the
    // wait can end on time; no code of the library runs in that thread.
    freeEndedLookups();
    auto* lookup = new PendingLookup;
    lookup->host = host;
    lookup->service = service;
    lookup->hints = hints;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->service.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* requests[] = {&lookup->request};
    if (::getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) {
        delete lookup;
        return ResolveStatus::NotFound;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (::gai_error(&lookup->request) == EAI_INPROGRESS) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        timespec wait{static_cast<time_t>(left.count() / 1000000000),
                      static_cast<long>(left.count() % 1000000000)};
        const gaicb* waiting[] = {&lookup->request};
        ::gai_suspend(waiting, 1, &wait);
    }
    if (::gai_error(&lookup->request) == EAI_INPROGRESS &&
        ::gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
        std::lock_guard<std::mutex> lock(gAbandonedMutex);
        gAbandoned.push_back(lookup);
        return ResolveStatus::TimedOut;
    }
    int outcome = ::gai_error(&lookup->request);
    ResolveStatus status = ResolveStatus::NotFound;
    if (outcome == 0) {
        collectAddresses(lookup->request.ar_result, addresses);
        if (!addresses.empty()) status = ResolveStatus::Resolved;
    } else if (outcome == EAI_CANCELED) {
        status = ResolveStatus::TimedOut;
    }
    if (lookup->request.ar_result) ::freeaddrinfo(lookup->request.ar_result);
    delete lookup;
    return status;
}

SocketHandle socketOpenStream(int family) {
    int fd = sendAtOnce(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    return fd < 0 ? kNoSocket : fd;
}

bool socketConnectWithin(SocketHandle socket, const SocketAddress& address,
                         int timeoutMilliseconds) {
    int fd = static_cast<int>(socket);
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes);
    auto length = static_cast<socklen_t>(address.length);
    if (timeoutMilliseconds <= 0) {
        for (;;) {
            if (::connect(fd, target, length) == 0) return true;
            if (errno != EINTR) return false;
            pollfd pfd{fd, POLLOUT, 0};
            while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
            }
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            return error == 0;
        }
    }
    socketSetNonBlocking(socket);
    if (::connect(fd, target, length) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLOUT, 0};
        int n = ::poll(&pfd, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
        return error == 0;
    }
}

ConnectStart socketConnectStart(SocketHandle socket, const SocketAddress& address) {
    socketSetNonBlocking(socket);
    if (::connect(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(address.bytes),
                  static_cast<socklen_t>(address.length)) == 0)
        return ConnectStart::Connected;
    // An interrupted connect goes on in the background, as one in progress.
    return errno == EINPROGRESS || errno == EINTR ? ConnectStart::Pending : ConnectStart::Failed;
}

WaitStatus socketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMilliseconds,
                              std::size_t& ended, bool& connected) {
    std::vector<pollfd> fds;
    for (SocketHandle socket : sockets) fds.push_back(pollfd{static_cast<int>(socket), POLLOUT, 0});
    int n = ::poll(fds.data(), fds.size(), timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
    if (n == 0 || (n < 0 && errno == EINTR)) return WaitStatus::TimedOut;
    if (n < 0) return WaitStatus::Failed;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        int error = 0;
        socklen_t size = sizeof error;
        ended = i;
        connected = (fds[i].revents & POLLNVAL) == 0 &&
                    ::getsockopt(fds[i].fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        return WaitStatus::Ready;
    }
    return WaitStatus::TimedOut;
}

void socketShutdownSend(SocketHandle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_WR);
}

void socketClose(SocketHandle socket) {
    ::close(static_cast<int>(socket));
}

}  // namespace quilvane::platform
