#include "pty_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quilvane::testing {

namespace {

void makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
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

PtyPrinter::PtyPrinter(PrinterDouble& printer, const std::string& linkPath)
    : printer_(printer), linkPath_(linkPath) {
    char name[256] = {};
    if (::openpty(&master_, &keepOpen_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // Raw from the start: no echo of replies, no line-end translation.
    termios tio{};
    ::tcgetattr(keepOpen_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(keepOpen_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(keepOpen_, F_SETFD, FD_CLOEXEC);
    if (!linkPath_.empty()) {
        ::unlink(linkPath_.c_str());
        if (::symlink(slavePath_.c_str(), linkPath_.c_str()) != 0)
            throw std::runtime_error("symlink failed: " + linkPath_);
    }
    makePipe(stopPipe_);
    thread_ = std::thread([this] { serve(); });
}

PtyPrinter::~PtyPrinter() {
    stopThread(stopPipe_, thread_);
    if (!linkPath_.empty()) ::unlink(linkPath_.c_str());
    ::close(master_);
    ::close(keepOpen_);
}

void PtyPrinter::serve() {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::string reply = printer_.receive(buffer, static_cast<std::size_t>(n));
        if (!reply.empty()) {
            writeAll(master_, reply);
            printer_.noteReplySent();
        }
    }
}

}  // namespace quilvane::testing
