#include "printer_double.h"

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
#include <stdexcept>

namespace quilvane::testing {

// ---- Reply logic ----------------------------------------------------------------

PrinterDouble::PrinterDouble(const std::string& model, const std::string& firmware,
                             const std::string& date) {
    replies_[modelRequest()] = model + '\0';
    replies_[firmwareRequest()] = firmware + '\0';
    replies_[dateRequest()] = date + '\0';
    // Printer online, no error, paper present, drawer closed: fixed bits only.
    replies_[statusRequest(1)] = std::string(1, '\x16');
    replies_[statusRequest(2)] = std::string(1, '\x12');
    replies_[statusRequest(4)] = std::string(1, '\x12');
}

void PrinterDouble::setReply(const std::string& request, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reply.empty())
        replies_.erase(request);
    else
        replies_[request] = reply;
}

std::string PrinterDouble::receive(const char* bytes, std::size_t count) {
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
            received_ += bytes[i];
            // Every request is three bytes long.
            if (received_.size() < 3) continue;
            auto reply = replies_.find(received_.substr(received_.size() - 3));
            if (reply != replies_.end()) answer += reply->second;
        }
    }
    arrived_.notify_all();
    return answer;
}

std::string PrinterDouble::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool PrinterDouble::waitForBytes(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.size() >= count; });
}

bool PrinterDouble::waitForText(const std::string& text, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.find(text) != std::string::npos; });
}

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

// ---- Pseudo-terminal ----------------------------------------------------------------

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
        if (!reply.empty()) writeAll(master_, reply);
    }
}

// ---- TCP ------------------------------------------------------------------------------

TcpPrinter::TcpPrinter(PrinterDouble& printer, const std::string& address, int port)
    : printer_(printer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener_, 4) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    makePipe(stopPipe_);
    thread_ = std::thread([this] { serve(); });
}

TcpPrinter::~TcpPrinter() {
    stopThread(stopPipe_, thread_);
    if (listener_ >= 0) ::close(listener_);
}

int TcpPrinter::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool TcpPrinter::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ >= count; });
}

bool TcpPrinter::waitForDisconnect(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ > 0 && !connected_; });
}

void TcpPrinter::setReading(bool reading) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reading_ = reading;
    }
    char wake = 0;
    (void)!::write(stopPipe_[1], &wake, 1);
}

void TcpPrinter::dropConnection() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropRequested_ = true;
    }
    char wake = 0;
    (void)!::write(stopPipe_[1], &wake, 1);
}

// One thread: accepts a connection, serves it until the client closes it,
// then accepts the next. A byte 1 on the pipe stops it; a byte 0 wakes it to
// look at the reading and drop settings.
void TcpPrinter::serve() {
    int connection = -1;
    char buffer[4096];
    for (;;) {
        bool reading;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reading = reading_;
            if (dropRequested_ && connection >= 0) {
                ::close(connection);
                connection = -1;
                connected_ = false;
                changed_.notify_all();
            }
            dropRequested_ = false;
        }
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {-1, 0, 0}};
        if (connection < 0)
            fds[1] = {listener_, POLLIN, 0};
        else if (reading)
            fds[1] = {connection, POLLIN, 0};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            char command = 0;
            if (::read(stopPipe_[0], &command, 1) == 1 && command == 1) break;
            continue;
        }
        if (!fds[1].revents) continue;
        if (connection < 0) {
            connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
                connected_ = true;
                changed_.notify_all();
            }
            continue;
        }
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n > 0) {
            std::string reply = printer_.receive(buffer, static_cast<std::size_t>(n));
            if (!reply.empty()) ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ::close(connection);
            connection = -1;
            std::lock_guard<std::mutex> lock(mutex_);
            connected_ = false;
            changed_.notify_all();
        }
    }
    if (connection >= 0) ::close(connection);
}

}  // namespace quilvane::testing
