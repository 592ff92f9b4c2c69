// TCP through BSD sockets, standing in for Windows Sockets 2.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace quilvane::platform {

bool socketLibraryStart() { return true; }
void socketLibraryRelease() {}

SocketHandle socketOpenTcp() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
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
    pollfd pfd{static_cast<int>(socket), POLLOUT, 0};
    for (;;) {
        int n = ::poll(&pfd, 1, timeoutMilliseconds);
        if (n > 0) return (pfd.revents & (POLLERR | POLLNVAL)) ? WaitStatus::Failed : WaitStatus::Ready;
        if (n == 0) return WaitStatus::TimedOut;
        if (errno != EINTR) return WaitStatus::Failed;
    }
}

WaitStatus socketWaitReadable(SocketHandle socket, int timeoutMilliseconds) {
    pollfd pfd{static_cast<int>(socket), POLLIN, 0};
    for (;;) {
        int n = ::poll(&pfd, 1, timeoutMilliseconds);
        if (n > 0) return (pfd.revents & POLLNVAL) ? WaitStatus::Failed : WaitStatus::Ready;
        if (n == 0) return WaitStatus::TimedOut;
        if (errno != EINTR) return WaitStatus::Failed;
    }
}

int socketReceive(SocketHandle socket, unsigned char* buffer, int count) {
    for (;;) {
        ssize_t n = ::recv(static_cast<int>(socket), buffer,
                           count > 0 ? static_cast<std::size_t>(count) : 0, 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

void socketShutdownSend(SocketHandle socket) { ::shutdown(static_cast<int>(socket), SHUT_WR); }

void socketClose(SocketHandle socket) { ::close(static_cast<int>(socket)); }

}  // namespace quilvane::platform
