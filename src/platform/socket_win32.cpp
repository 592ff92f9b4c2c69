// TCP through Windows Sockets 2.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/platform.h"

namespace quilvane::platform {
namespace {
SOCKET toSocket(SocketHandle socket) { return static_cast<SOCKET>(socket); }
}  // namespace

bool socketLibraryStart() {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void socketLibraryRelease() { ::WSACleanup(); }

SocketHandle socketOpenTcp() {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

bool parseIPv4Address(const char* text, std::uint32_t& addressNetworkOrder) {
    char copy[66] = {};
    std::strncpy(copy, text, 65);
    // Room for any socket address, as the parser may fill more than IPv4 needs.
    alignas(8) unsigned char parsed[128] = {};
    INT length = sizeof parsed;
    if (::WSAStringToAddressA(copy, AF_INET, nullptr, reinterpret_cast<LPSOCKADDR>(parsed),
                              &length) != 0)
        return false;
    sockaddr_in address;
    std::memcpy(&address, parsed, sizeof address);
    addressNetworkOrder = address.sin_addr.s_addr;
    return true;
}

bool socketConnect(SocketHandle socket, std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = ::htons(port);
    target.sin_addr.s_addr = addressNetworkOrder;
    return ::connect(toSocket(socket), reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
}

void socketSetNonBlocking(SocketHandle socket) {
    u_long on = 1;
    ::ioctlsocket(toSocket(socket), FIONBIO, &on);
}

SendStatus socketSend(SocketHandle socket, const unsigned char* bytes, std::size_t count,
                      std::size_t& sent) {
    sent = 0;
    int chunk = count > 0x40000000u ? 0x40000000 : static_cast<int>(count);
    int n = ::send(toSocket(socket), reinterpret_cast<const char*>(bytes), chunk, 0);
    if (n != SOCKET_ERROR) {
        sent = static_cast<std::size_t>(n);
        return SendStatus::Sent;
    }
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? SendStatus::WouldBlock : SendStatus::Failed;
}

WaitStatus socketWaitWritable(SocketHandle socket, int timeoutMilliseconds) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(toSocket(socket), &writable);
    FD_SET(toSocket(socket), &failed);
    timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int n = ::select(0, nullptr, &writable, &failed, &limit);
    if (n == 0) return WaitStatus::TimedOut;
    if (n < 0 || FD_ISSET(toSocket(socket), &failed)) return WaitStatus::Failed;
    return WaitStatus::Ready;
}

WaitStatus socketWaitReadable(SocketHandle socket, int timeoutMilliseconds) {
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(toSocket(socket), &readable);
    FD_SET(toSocket(socket), &failed);
    timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int n = ::select(0, &readable, nullptr, &failed, &limit);
    if (n == 0) return WaitStatus::TimedOut;
    if (n < 0) return WaitStatus::Failed;
    return WaitStatus::Ready;
}

int socketReceive(SocketHandle socket, unsigned char* buffer, int count) {
    int n = ::recv(toSocket(socket), reinterpret_cast<char*>(buffer), count, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

void socketShutdownSend(SocketHandle socket) { ::shutdown(toSocket(socket), SD_SEND); }

void socketClose(SocketHandle socket) { ::closesocket(toSocket(socket)); }

}  // namespace quilvane::platform
