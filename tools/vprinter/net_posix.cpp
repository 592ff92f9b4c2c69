// SPDX-License-Identifier: LGPL-2.1-or-later
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net.h"

namespace quilvane::vprinter::net {

namespace {

int fd(Socket socket) {
    return static_cast<int>(socket);
}

}  // namespace

bool isIPv4(const std::string& text) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

Socket listenOn(const std::string& address, int port, std::string* error) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return kNoSocket;
    }
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        *error = "not an IPv4 address: " + address;
        ::close(s);
        return kNoSocket;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(s, kBacklog) != 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                 std::strerror(errno);
        ::close(s);
        return kNoSocket;
    }
    return s;
}

bool readable(Socket socket, int timeoutMs) {
    pollfd pfd{fd(socket), POLLIN, 0};
    return ::poll(&pfd, 1, timeoutMs) > 0;
}

Socket acceptConnection(Socket listener, int sendBuffer) {
    int connection = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return kNoSocket;
    if (sendBuffer > 0)
        ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    return connection;
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::recv(fd(socket), buffer, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<long>(n);
    }
}

long sendSome(Socket socket, const char* bytes, std::size_t size) {
    for (;;) {
        // A host that has gone must not end the printer with SIGPIPE.
        ssize_t n = ::send(fd(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool writable(Socket socket, int timeoutMs) {
    pollfd pfd{fd(socket), POLLOUT, 0};
    return ::poll(&pfd, 1, timeoutMs) > 0;
}

int localPort(Socket socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd(socket), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

void closeSocket(Socket socket) {
    if (socket != kNoSocket) ::close(fd(socket));
}

}  // namespace quilvane::vprinter::net
