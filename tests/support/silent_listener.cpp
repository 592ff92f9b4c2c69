// SPDX-License-Identifier: LGPL-2.1-or-later
#include "silent_listener.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quilvane::testing {
namespace {

using Handle = std::intptr_t;
constexpr Handle kNone = -1;

#ifdef _WIN32
SOCKET native(Handle h) {
    return static_cast<SOCKET>(h);
}
Handle newSocket() {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s == INVALID_SOCKET ? kNone : static_cast<Handle>(s);
}
void closeHandle(Handle h) {
    ::closesocket(native(h));
}
void setNonBlocking(Handle h) {
    u_long on = 1;
    ::ioctlsocket(native(h), FIONBIO, &on);
}
// Writable: a connect has completed; readable: a listener has a connection.
bool waitFor(Handle h, bool writable, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(native(h), &set);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, writable ? nullptr : &set, writable ? &set : nullptr, nullptr, &limit) > 0;
}
Handle acceptOne(Handle listener) {
    SOCKET s = ::accept(native(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? kNone : static_cast<Handle>(s);
}
#else
int native(Handle h) {
    return static_cast<int>(h);
}
Handle newSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNone : fd;
}
void closeHandle(Handle h) {
    ::close(native(h));
}
void setNonBlocking(Handle h) {
    ::fcntl(native(h), F_SETFL, ::fcntl(native(h), F_GETFL) | O_NONBLOCK);
}
bool waitFor(Handle h, bool writable, int timeoutMs) {
    pollfd pfd{native(h), static_cast<short>(writable ? POLLOUT : POLLIN), 0};
    return ::poll(&pfd, 1, timeoutMs) > 0 && (pfd.revents & (writable ? POLLOUT : POLLIN));
}
Handle acceptOne(Handle listener) {
    int fd = ::accept4(native(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNone : fd;
}
#endif

}  // namespace

SilentListener::SilentListener(const char* address, int port) {
#ifdef _WIN32
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
#endif
    started_ = true;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address, &target.sin_addr) != 1) return;
    listener_ = newSocket();
    const auto* to = reinterpret_cast<const sockaddr*>(&target);
    if (listener_ == kNone || ::bind(native(listener_), to, sizeof target) != 0 ||
        ::listen(native(listener_), 0) != 0)
        return;
    // The first connect is queued (a backlog of 0 holds one), which fills
    // the queue; the second is left hanging, as every later one is.
    for (int i = 0; i < 2; ++i) {
        Handle filler = newSocket();
        if (filler == kNone) return;
        fillers_.push_back(filler);
        setNonBlocking(filler);
        ::connect(native(filler), to, sizeof target);
        if (i == 0 && !waitFor(filler, true, 5000)) return;
    }
    ready_ = true;
}

SilentListener::~SilentListener() {
    for (Handle filler : fillers_) closeHandle(filler);
    if (listener_ != kNone) closeHandle(listener_);
#ifdef _WIN32
    if (started_) ::WSACleanup();
#endif
}

void SilentListener::makeRoom() {
    for (Handle filler : fillers_) closeHandle(filler);
    fillers_.clear();
    while (connectionWithin(0)) {
    }
}

bool SilentListener::connectionWithin(int timeoutMs) {
    if (listener_ == kNone || !waitFor(listener_, false, timeoutMs)) return false;
    Handle connection = acceptOne(listener_);
    if (connection == kNone) return false;
    closeHandle(connection);
    return true;
}

}  // namespace quilvane::testing
