// SPDX-License-Identifier: LGPL-2.1-or-later
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net.h"

namespace quilvane::vprinter::net {

namespace {

SOCKET handle(Socket socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock is started once, for as long as the process runs.
void startWinsock() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

std::string lastError(const char* what) {
    return std::string(what) + ": Winsock error " + std::to_string(::WSAGetLastError());
}

}  // namespace

bool isIPv4(const std::string& text) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

Socket listenOn(const std::string& address, int port, std::string* error) {
    startWinsock();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        *error = lastError("socket");
        return kNoSocket;
    }
    // Not inherited by processes the host starts.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    BOOL yes = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        *error = "not an IPv4 address: " + address;
        ::closesocket(s);
        return kNoSocket;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(s, kBacklog) != 0) {
        *error = lastError(("cannot listen on " + address + ":" + std::to_string(port)).c_str());
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<Socket>(s);
}

bool readable(Socket socket, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(handle(socket), &set);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, &set, nullptr, nullptr, &wait) > 0;
}

Socket acceptConnection(Socket listener, int sendBuffer) {
    SOCKET connection = ::accept(handle(listener), nullptr, nullptr);
    if (connection == INVALID_SOCKET) return kNoSocket;
    if (sendBuffer > 0)
        ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer),
                     sizeof sendBuffer);
    return static_cast<Socket>(connection);
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
    int n = ::recv(handle(socket), buffer, static_cast<int>(size), 0);
    return n < 0 ? -1 : n;
}

long sendSome(Socket socket, const char* bytes, std::size_t size) {
    // Non-blocking for this one send only: the serving loop's reads wait
    // in select and then read as before.
    u_long on = 1, off = 0;
    if (::ioctlsocket(handle(socket), FIONBIO, &on) != 0) return -1;
    int count = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    int n = ::send(handle(socket), bytes, count, 0);
    int error = n == SOCKET_ERROR ? ::WSAGetLastError() : 0;
    ::ioctlsocket(handle(socket), FIONBIO, &off);
    if (n != SOCKET_ERROR) return n;
    return error == WSAEWOULDBLOCK ? 0 : -1;
}

bool writable(Socket socket, int timeoutMs) {
    fd_set writing, failed;
    FD_ZERO(&writing);
    FD_ZERO(&failed);
    FD_SET(handle(socket), &writing);
    FD_SET(handle(socket), &failed);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, nullptr, &writing, &failed, &wait) > 0;
}

int localPort(Socket socket) {
    sockaddr_in local{};
    int size = sizeof local;
    if (::getsockname(handle(socket), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

void closeSocket(Socket socket) {
    if (socket != kNoSocket) ::closesocket(handle(socket));
}

}  // namespace quilvane::vprinter::net
