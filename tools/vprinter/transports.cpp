#include "transports.h"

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
#include <cstring>

namespace quilvane::vprinter {

namespace {

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return;
        }
    }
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

bool splitAddress(const std::string& text, std::string* address, int* port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string digits = text.substr(colon + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5)
        return false;
    int value = std::stoi(digits);
    if (value < 1 || value > 65535) return false;
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.substr(0, colon).c_str(), &parsed) != 1) return false;
    *address = text.substr(0, colon);
    *port = value;
    return true;
}

TcpTransport::TcpTransport(VirtualPrinter& printer, const std::string& address, int port)
    : printer_(printer) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        error_ = "not an IPv4 address: " + address;
        ::close(s);
        return;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(s, 4) != 0) {
        error_ = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                 std::strerror(errno);
        ::close(s);
        return;
    }
    if (!makeStopPipe(stopPipe_, &error_)) {
        ::close(s);
        return;
    }
    listener_ = s;
    thread_ = std::thread([this] { serve(); });
}

TcpTransport::~TcpTransport() {
    stopThread(stopPipe_, thread_);
    if (listener_ >= 0) ::close(listener_);
}

int TcpTransport::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool TcpTransport::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ >= count; });
}

// Serves one connection until its client closes it, then takes the next:
// a printer has one host at a time.
void TcpTransport::serve() {
    int connection = -1;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{connection >= 0 ? connection : listener_, POLLIN, 0},
                         {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        if (!fds[0].revents) continue;
        if (connection < 0) {
            connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            changed_.notify_all();
            continue;
        }
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(connection);
            connection = -1;
            continue;
        }
        std::string reply = printer_.receive(buffer, static_cast<std::size_t>(n));
        if (!reply.empty()) writeAll(connection, reply);
    }
    if (connection >= 0) ::close(connection);
}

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
        if (!reply.empty()) writeAll(master_, reply);
    }
}

}  // namespace quilvane::vprinter
