// SPDX-License-Identifier: LGPL-2.1-or-later
#include "pty_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quilvane::vprinter {

namespace {

// How long the serving loop waits for the terminal before it looks for
// replies the printer sends on its own.
constexpr int kWakeMs = 10;

// Writes all bytes to the terminal, waiting for room as long as its host
// does not read, but no longer than until a stop is asked on stopFd: a host
// that never reads its replies must not keep the printer from ending.
// False when the terminal failed or a stop came.
bool writeAll(int fd, const std::string& bytes, int stopFd) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (fds[1].revents) return false;
    }
    return true;
}

bool makeStopPipe(int fds[2], std::string* error) {
    if (::pipe2(fds, O_CLOEXEC) == 0) return true;
    *error = std::string("pipe: ") + std::strerror(errno);
    fds[0] = fds[1] = -1;
    return false;
}

void stopThread(int stopPipe[2], std::thread& thread) {
    if (stopPipe[1] >= 0) {
        char stop = 1;
        (void)!::write(stopPipe[1], &stop, 1);
    }
    if (thread.joinable()) thread.join();
    for (int i = 0; i < 2; ++i)
        if (stopPipe[i] >= 0) ::close(stopPipe[i]);
}

}  // namespace

PtyTransport::PtyTransport(VirtualPrinter& printer, const std::string& linkPath)
    : printer_(printer), linkPath_(linkPath) {
    char name[256] = {};
    int master = -1;
    if (::openpty(&master, &keepOpen_, name, nullptr, nullptr) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        keepOpen_ = -1;
        return;
    }
    slavePath_ = name;
    // Raw from the start: no echo of replies, no line-end translation.
    termios tio{};
    ::tcgetattr(keepOpen_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(keepOpen_, TCSANOW, &tio);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    // Replies are written without blocking (see writeAll).
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(keepOpen_, F_SETFD, FD_CLOEXEC);
    if (!linkPath_.empty()) {
        ::unlink(linkPath_.c_str());
        if (::symlink(slavePath_.c_str(), linkPath_.c_str()) != 0) {
            error_ = "cannot make the link " + linkPath_ + ": " + std::strerror(errno);
            ::close(master);
            linkPath_.clear();
            return;
        }
    }
    if (!makeStopPipe(stopPipe_, &error_)) {
        ::close(master);
        return;
    }
    master_ = master;
    thread_ = std::thread([this] { serve(); });
}

PtyTransport::~PtyTransport() {
    stopThread(stopPipe_, thread_);
    if (!linkPath_.empty()) ::unlink(linkPath_.c_str());
    if (master_ >= 0) ::close(master_);
    if (keepOpen_ >= 0) ::close(keepOpen_);
}

void PtyTransport::serve() {
    char buffer[4096];
    // Sends a reply; false once a stop was asked for.
    auto answer = [&](const std::string& reply) {
        if (writeAll(master_, reply, stopPipe_[0])) {
            printer_.noteReplySent();
            return true;
        }
        pollfd stop{stopPipe_[0], POLLIN, 0};
        return ::poll(&stop, 1, 0) <= 0;
    };
    for (;;) {
        // What the printer sends on its own (automatic status, the answers
        // to requests it held) goes out as it comes: the line's wait below
        // is short for it.
        std::string late = printer_.takeLateReplies();
        if (!late.empty() && !answer(late)) return;
        // A printer whose receive buffer is full reads nothing: the host's
        // writes wait (or time out) as on a real serial line.
        std::size_t room = printer_.receiveRoom();
        pollfd fds[2] = {{master_, static_cast<short>(room > 0 ? POLLIN : 0), 0},
                         {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, kWakeMs) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, room));
        if (n <= 0) continue;
        std::string reply = printer_.receive(buffer, static_cast<std::size_t>(n));
        if (!reply.empty() && !answer(reply)) return;
    }
}

}  // namespace quilvane::vprinter
