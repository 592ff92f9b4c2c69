#include "tcp_printer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketLength = int;
namespace {
void closeSocket(std::intptr_t s) { ::closesocket(static_cast<SOCKET>(s)); }
struct SocketLibrary {
    SocketLibrary() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SocketLibrary() { ::WSACleanup(); }
};
}  // namespace
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
namespace {
void closeSocket(std::intptr_t s) { ::close(static_cast<int>(s)); }
struct SocketLibrary {};
constexpr int MSG_NOSIGNAL_OR_ZERO = MSG_NOSIGNAL;
}  // namespace
#endif

#include <chrono>

namespace quilvane::testing {
namespace {

#ifdef _WIN32
constexpr int MSG_NOSIGNAL_OR_ZERO = 0;
#endif

using Native = decltype(::socket(0, 0, 0));

Native native(std::intptr_t s) { return static_cast<Native>(s); }

// Whether the socket has something to read within a short time; the serving
// loop comes back often to see the stop, reading and drop requests.
bool readable(std::intptr_t s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(native(s), &set);
    timeval wait{0, 10000};
    return ::select(static_cast<int>(native(s)) + 1, &set, nullptr, nullptr, &wait) > 0;
}

}  // namespace

TcpPrinter::TcpPrinter(PrinterDouble& printer, const std::string& address, int port)
    : printer_(printer) {
    [[maybe_unused]] static SocketLibrary library;
    Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == static_cast<Native>(-1)) return;
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = ::inet_addr(address.c_str());
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(s, 4) != 0) {
        closeSocket(static_cast<std::intptr_t>(s));
        return;
    }
    listener_ = static_cast<std::intptr_t>(s);
    thread_ = std::thread([this] { serve(); });
}

TcpPrinter::~TcpPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) closeSocket(listener_);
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

void TcpPrinter::setReading(bool reading) { reading_ = reading; }

void TcpPrinter::dropConnection() { dropRequested_ = true; }

// Accepts a connection, serves it until the client closes it (or a drop is
// asked for), then accepts the next.
void TcpPrinter::serve() {
    std::intptr_t connection = -1;
    char buffer[4096];
    auto disconnect = [&] {
        closeSocket(connection);
        connection = -1;
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
        changed_.notify_all();
    };
    while (!stop_) {
        if (connection >= 0 && dropRequested_.exchange(false)) disconnect();
        if (connection < 0) {
            if (!readable(listener_)) continue;
            Native accepted = ::accept(native(listener_), nullptr, nullptr);
            if (accepted == static_cast<Native>(-1)) continue;
            connection = static_cast<std::intptr_t>(accepted);
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            connected_ = true;
            changed_.notify_all();
            continue;
        }
        if (!reading_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (!readable(connection)) continue;
        int n = static_cast<int>(::recv(native(connection), buffer, sizeof buffer, 0));
        if (n <= 0) {
            disconnect();
            continue;
        }
        std::string reply = printer_.receive(buffer, static_cast<std::size_t>(n));
        if (!reply.empty()) {
            ::send(native(connection), reply.data(), static_cast<int>(reply.size()),
                   MSG_NOSIGNAL_OR_ZERO);
            printer_.noteReplySent();
        }
    }
    if (connection >= 0) closeSocket(connection);
}

}  // namespace quilvane::testing
