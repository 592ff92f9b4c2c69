// SPDX-License-Identifier: LGPL-2.1-or-later
#include "byte_sink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

namespace quilvane::bench {
namespace {

constexpr std::size_t kReadBuffer = 1u << 20;

// Reads fd until it ends or the stop pipe becomes readable; false when
// stopped.
bool drain(int fd, int stopFd, ByteCounter& counter, char* buffer) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        ssize_t n = ::read(fd, buffer, kReadBuffer);
        if (n > 0) {
            counter.add(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return true;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return true;
        if (fds[1].revents) return false;
    }
}

}  // namespace

void ByteCounter::add(const char* bytes, std::size_t count) {
    if (keeping_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        kept_.append(bytes, count);
    }
    std::uint64_t now = count_.fetch_add(count) + count;
    if (now >= target_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        reached_.notify_all();
    }
}

bool ByteCounter::waitFor(std::uint64_t total, int timeoutMs) {
    if (count() >= total) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    target_.store(total);
    bool reached = reached_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return count() >= total; });
    target_.store(UINT64_MAX);
    return reached;
}

bool ByteCounter::waitQuiet(int quietMs, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (waitFor(count() + 1, quietMs))
        if (std::chrono::steady_clock::now() >= deadline) return false;
    return true;
}

void ByteCounter::keep(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    keeping_.store(on);
}

std::string ByteCounter::takeKept() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string kept;
    kept.swap(kept_);
    return kept;
}

LoopbackPrinter::LoopbackPrinter() {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    for (int host = 1; host < 255 && listener_ < 0; ++host) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(9100);
        where.sin_addr.s_addr = htonl((127u << 24) | (12u << 16) | static_cast<unsigned>(host));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
            ::listen(fd, 8) == 0) {
            listener_ = fd;
            address_ = "127.12.0." + std::to_string(host);
        } else {
            ::close(fd);
        }
    }
    if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    if (thread_.joinable()) {
        char stop = 1;
        (void)!::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    if (listener_ >= 0) ::close(listener_);
    for (int fd : stopPipe_)
        if (fd >= 0) ::close(fd);
}

void LoopbackPrinter::serve() {
    // Zeroed, so that every page of it is resident before the first byte.
    std::unique_ptr<char[]> buffer(new char[kReadBuffer]());
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        bool more = drain(connection, stopPipe_[0], received_, buffer.get());
        ::close(connection);
        if (!more) return;
    }
}

PtyDrain::PtyDrain() {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    keepOpen_ = slave;
    slavePath_ = name;
    thread_ = std::thread([this] { serve(); });
}

PtyDrain::~PtyDrain() {
    if (thread_.joinable()) {
        char stop = 1;
        (void)!::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {master_, keepOpen_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
}

void PtyDrain::serve() {
    // Zeroed, so that every page of it is resident before the first byte.
    std::unique_ptr<char[]> buffer(new char[kReadBuffer]());
    drain(master_, stopPipe_[0], received_, buffer.get());
}

}  // namespace quilvane::bench
