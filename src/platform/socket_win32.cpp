// SPDX-License-Identifier: LGPL-2.1-or-later
// TCP through Windows Sockets 2.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace quilvane::platform {
namespace {
SOCKET toSocket(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}
// A receipt is many small writes, some right after a reply was read: with
// Nagle's algorithm each waited for the printer's delayed acknowledgement.
// The bytes and their order are the same either way.
SOCKET sendAtOnce(SOCKET s) {
    if (s != INVALID_SOCKET) {
        BOOL one = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    }
    return s;
}
}  // namespace

bool socketLibraryStart() {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void socketLibraryRelease() {
    ::WSACleanup();
}

SocketHandle socketOpenTcp() {
    SOCKET s = sendAtOnce(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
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

namespace {

// Waits for the socket to take more bytes (writing) or to have some
// (reading). An error on the socket fails a write's wait; a read's wait
// ends and the read tells what happened.
WaitStatus waitForSocket(SocketHandle socket, bool writing, int timeoutMilliseconds) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(toSocket(socket), &ready);
    FD_SET(toSocket(socket), &failed);
    timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int n = ::select(0, writing ? nullptr : &ready, writing ? &ready : nullptr, &failed, &limit);
    if (n == 0) return WaitStatus::TimedOut;
    if (n < 0 || (writing && FD_ISSET(toSocket(socket), &failed))) return WaitStatus::Failed;
    return WaitStatus::Ready;
}

}  // namespace

WaitStatus socketWaitWritable(SocketHandle socket, int timeoutMilliseconds) {
    return waitForSocket(socket, true, timeoutMilliseconds);
}

WaitStatus socketWaitReadable(SocketHandle socket, int timeoutMilliseconds) {
    return waitForSocket(socket, false, timeoutMilliseconds);
}

int socketReceive(SocketHandle socket, unsigned char* buffer, int count) {
    int n = ::recv(toSocket(socket), reinterpret_cast<char*>(buffer), count, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

void socketDiscardInput(SocketHandle socket, std::size_t limit) {
    char scrap[256];
    while (limit > 0) {
        // Only what has arrived: the count first, so the receive never fails
        // for want of data.
        u_long waiting = 0;
        if (::ioctlsocket(toSocket(socket), FIONREAD, &waiting) != 0 || waiting == 0) return;
        std::size_t take = waiting;
        if (take > sizeof scrap) take = sizeof scrap;
        if (take > limit) take = limit;
        int n = ::recv(toSocket(socket), scrap, static_cast<int>(take), 0);
        if (n <= 0) return;
        limit -= static_cast<std::size_t>(n);
    }
}

SocketAddress ipv4SocketAddress(std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = ::htons(port);
    target.sin_addr.s_addr = addressNetworkOrder;
    SocketAddress address;
    address.family = AF_INET;
    address.length = sizeof target;
    std::memcpy(address.bytes, &target, sizeof target);
    return address;
}

namespace {

template <typename Info>
void collectAddresses(Info* list, std::vector<SocketAddress>& addresses) {
    // mingw declares ADDRINFOEXW and its ai_next as two distinct structs.
    for (auto* a = list; a; a = reinterpret_cast<Info*>(a->ai_next)) {
        if (a->ai_addrlen > sizeof(SocketAddress::bytes)) continue;
        SocketAddress address;
        address.family = a->ai_family;
        address.length = static_cast<int>(a->ai_addrlen);
        std::memcpy(address.bytes, a->ai_addr, a->ai_addrlen);
        addresses.push_back(address);
    }
}

// A lookup of GetAddrInfoExW that may complete after its caller stopped
// waiting: the system writes into it and signals its event, so it lives on
// the heap and is freed only once it has completed.
struct PendingLookup {
    OVERLAPPED overlapped{};
    ADDRINFOEXW* result = nullptr;
    HANDLE cancel = nullptr;
};

// Windows 8 and later: looked up at run time, so that the library still
// loads on Windows 7, which resolves without a bound of its own.
using CancelLookup = INT(WSAAPI*)(LPHANDLE);
using LookupResult = INT(WSAAPI*)(LPOVERLAPPED);
struct OverlappedLookup {
    CancelLookup cancel = nullptr;
    LookupResult result = nullptr;
};
OverlappedLookup overlappedLookup() {
    OverlappedLookup functions;
    if (HMODULE sockets = ::GetModuleHandleA("ws2_32.dll")) {
        functions.cancel = reinterpret_cast<CancelLookup>(
            reinterpret_cast<void (*)()>(::GetProcAddress(sockets, "GetAddrInfoExCancel")));
        functions.result = reinterpret_cast<LookupResult>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(sockets, "GetAddrInfoExOverlappedResult")));
    }
    return functions;
}

}  // namespace

ResolveStatus resolveHost(const char* host, std::uint16_t port, int timeoutMilliseconds,
                          std::vector<SocketAddress>& addresses) {
    addresses.clear();
    std::string service = std::to_string(port);
    OverlappedLookup functions = timeoutMilliseconds > 0 ? overlappedLookup() : OverlappedLookup{};
    if (functions.cancel && functions.result) {
        int wideLength = ::MultiByteToWideChar(CP_ACP, 0, host, -1, nullptr, 0);
        if (wideLength <= 0) return ResolveStatus::NotFound;
        std::wstring wideHost(static_cast<std::size_t>(wideLength), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, host, -1, &wideHost[0], wideLength);
        std::wstring wideService(service.begin(), service.end());
        ADDRINFOEXW hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        auto* lookup = new PendingLookup;
        lookup->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!lookup->overlapped.hEvent) {
            delete lookup;
            return ResolveStatus::NotFound;
        }
        timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
        INT started = ::GetAddrInfoExW(wideHost.c_str(), wideService.c_str(), NS_ALL, nullptr,
                                       &hints, &lookup->result, &limit, &lookup->overlapped,
                                       nullptr, &lookup->cancel);
        if (started == WSA_IO_PENDING) {
            if (::WaitForSingleObject(lookup->overlapped.hEvent,
                                      static_cast<DWORD>(timeoutMilliseconds)) != WAIT_OBJECT_0) {
                functions.cancel(&lookup->cancel);
                // Completed or cancelled, it signals the event; until then it
                // may still write into the lookup, which is left to it.
                if (::WaitForSingleObject(lookup->overlapped.hEvent, 0) != WAIT_OBJECT_0)
                    return ResolveStatus::TimedOut;
                if (lookup->result) ::FreeAddrInfoExW(lookup->result);
                ::CloseHandle(lookup->overlapped.hEvent);
                delete lookup;
                return ResolveStatus::TimedOut;
            }
            started = functions.result(&lookup->overlapped);
        }
        if (started == NO_ERROR || started == WSA_IO_PENDING) {
            if (started == NO_ERROR) collectAddresses(lookup->result, addresses);
            if (lookup->result) ::FreeAddrInfoExW(lookup->result);
            ::CloseHandle(lookup->overlapped.hEvent);
            delete lookup;
            return addresses.empty() ? ResolveStatus::NotFound : ResolveStatus::Resolved;
        }
        if (lookup->result) ::FreeAddrInfoExW(lookup->result);
        ::CloseHandle(lookup->overlapped.hEvent);
        delete lookup;
        // Systems before Windows 8 refuse an overlapped lookup: they resolve
        // below, with the resolver's own time.
        if (started != WSAEINVAL && started != WSAEOPNOTSUPP && started != WSAVERNOTSUPPORTED)
            return ResolveStatus::NotFound;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, service.c_str(), &hints, &list) != 0) return ResolveStatus::NotFound;
    collectAddresses(list, addresses);
    ::freeaddrinfo(list);
    return addresses.empty() ? ResolveStatus::NotFound : ResolveStatus::Resolved;
}

SocketHandle socketOpenStream(int family) {
    SOCKET s = sendAtOnce(::socket(family, SOCK_STREAM, IPPROTO_TCP));
    return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

bool socketConnectWithin(SocketHandle socket, const SocketAddress& address,
                         int timeoutMilliseconds) {
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes);
    if (timeoutMilliseconds <= 0) return ::connect(toSocket(socket), target, address.length) == 0;
    socketSetNonBlocking(socket);
    if (::connect(toSocket(socket), target, address.length) == 0) return true;
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(toSocket(socket), &writable);
    FD_SET(toSocket(socket), &failed);
    timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int n = ::select(0, nullptr, &writable, &failed, &limit);
    return n > 0 && FD_ISSET(toSocket(socket), &writable) && !FD_ISSET(toSocket(socket), &failed);
}

ConnectStart socketConnectStart(SocketHandle socket, const SocketAddress& address) {
    socketSetNonBlocking(socket);
    if (::connect(toSocket(socket), reinterpret_cast<const sockaddr*>(address.bytes),
                  address.length) == 0)
        return ConnectStart::Connected;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::Pending : ConnectStart::Failed;
}

WaitStatus socketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMilliseconds,
                              std::size_t& ended, bool& connected) {
    // A connect that succeeds makes its socket writable; one that fails
    // reports it among the exceptions.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (SocketHandle socket : sockets) {
        FD_SET(toSocket(socket), &writable);
        FD_SET(toSocket(socket), &failed);
    }
    timeval limit{timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    int n = ::select(0, nullptr, &writable, &failed, timeoutMilliseconds < 0 ? nullptr : &limit);
    if (n == 0) return WaitStatus::TimedOut;
    if (n < 0) return WaitStatus::Failed;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        bool refused = FD_ISSET(toSocket(sockets[i]), &failed);
        if (!refused && !FD_ISSET(toSocket(sockets[i]), &writable)) continue;
        ended = i;
        connected = !refused;
        return WaitStatus::Ready;
    }
    return WaitStatus::TimedOut;
}

void socketShutdownSend(SocketHandle socket) {
    ::shutdown(toSocket(socket), SD_SEND);
}

void socketClose(SocketHandle socket) {
    ::closesocket(toSocket(socket));
}

}  // namespace quilvane::platform
