// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's TCP listener as hosts see it: connections served one after
// another in the order they came, none lost; each starts from a clean
// parser; an idle host gives way to a waiting one; every connection is an
// event with its byte count. And a host that never reads its replies, on
// the listener or on the terminal, holds the printer no longer than it
// should.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty_transport.h"
#include "tcp_transport.h"
#include "virtual_printer.h"

namespace quilvane::vprinter {
namespace {

constexpr int kWaitMs = 20000;

// A host's end of a loopback connection.
class Host {
  public:
    explicit Host(const std::string& address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(9100);
        ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~Host() { close(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    Host(Host&& other) noexcept : fd_(other.fd_), connected_(other.connected_) { other.fd_ = -1; }

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Up to count bytes, as many as arrive within timeoutMs; "" at the end.
    std::string receive(std::size_t count, int timeoutMs) {
        std::string out;
        while (out.size() < count) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, timeoutMs) <= 0) break;
            char buffer[256];
            ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Whether the printer has closed the connection within timeoutMs.
    bool closedByPrinter(int timeoutMs) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
        char byte;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

const std::string kStatusRequest = "\x10\x04\x01";
const std::string kCut("\x1D\x56\x00", 3);

std::vector<Event> connectionEvents(const VirtualPrinter& printer) {
    std::vector<Event> out;
    for (const Receipt& r : printer.receipts())
        for (const Event& e : r.events)
            if (e.type == "connection") out.push_back(e);
    return out;
}

// 200 hosts connect one after another, each sends a receipt and closes,
// before the printer has served the first: every receipt is printed, in
// the order the hosts connected.
TEST(Connections, TwoHundredHostsGiveTwoHundredReceiptsInOrder) {
    VirtualPrinter printer;
    TcpTransport tcp(printer, "127.0.2.201");
    ASSERT_TRUE(tcp.listening()) << tcp.error();
    tcp.setReading(false);  // every host waits in the backlog first
    constexpr int kHosts = 200;
    for (int i = 1; i <= kHosts; ++i) {
        Host host("127.0.2.201");
        ASSERT_TRUE(host.connected()) << "host " << i;
        ASSERT_TRUE(host.send("host " + std::to_string(i) + "\n" + kCut));
    }
    tcp.setReading(true);
    ASSERT_TRUE(printer.waitForReceipts(kHosts, kWaitMs)) << printer.receiptCount();
    std::vector<Receipt> receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), VirtualPrinter::kKeptReceipts);
    // The kept ones are the last hundred, in order.
    for (std::size_t i = 0; i < receipts.size(); ++i)
        EXPECT_EQ(receipts[i].text.at(0),
                  "host " + std::to_string(kHosts - receipts.size() + 1 + i));
    EXPECT_TRUE(tcp.waitForConnections(kHosts, kWaitMs));
}

// A host that sent the head of a 4 GB raster image and left: the next
// host's status request is answered, and the dropped command is an event.
TEST(Connections, EachConnectionStartsFromACleanParser) {
    struct Case {
        const char* name;
        std::string unfinished;
    };
    const Case cases[] = {
        {"oversized raster image", std::string("\x1D\x76\x30\x00\xFF\xFF\xFF\xFF\x01\x02", 10)},
        {"barcode without its data", std::string("\x1D\x6B\x49\x05\x7B", 5)},
        {"status request cut short", std::string("\x10\x04", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPrinter printer;
        TcpTransport tcp(printer, "127.0.2.202");
        ASSERT_TRUE(tcp.listening()) << tcp.error();
        {
            Host first("127.0.2.202");
            ASSERT_TRUE(
                first.send("\x1B\x45\x01"
                           "bold " +
                           c.unfinished));
            ASSERT_TRUE(printer.waitForBytes(3 + 5 + c.unfinished.size(), kWaitMs));
        }
        Host second("127.0.2.202");
        ASSERT_TRUE(second.send(kStatusRequest));
        EXPECT_EQ(second.receive(1, kWaitMs), "\x16");
        ASSERT_TRUE(second.send("next\n" + kCut));
        ASSERT_TRUE(printer.waitForReceipts(1, kWaitMs));
        Receipt receipt = printer.receipts().at(0);
        // The print mode stays from one host to the next, as on a printer.
        EXPECT_EQ(receipt.text, (std::vector<std::string>{"bold next"}));
        std::vector<Event> truncated, connections;
        for (const Event& e : receipt.events) {
            if (e.type == "truncated") truncated.push_back(e);
            if (e.type == "connection") connections.push_back(e);
        }
        ASSERT_EQ(truncated.size(), 1u);
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_EQ(connections[0].field("bytes"), std::to_string(8 + c.unfinished.size()));
        EXPECT_EQ(connections[0].field("ended"), "closed");
        EXPECT_EQ(connections[0].field("unfinished"), "dropped");
    }
}

// A host that connects and sends nothing holds the printer only until its
// idle time-out, and only while another host waits.
TEST(Connections, AnIdleHostGivesWayToAWaitingOne) {
    VirtualPrinter printer;
    TcpTransport tcp(printer, "127.0.2.203");
    ASSERT_TRUE(tcp.listening()) << tcp.error();
    tcp.setIdleTimeout(300);
    Host idle("127.0.2.203");
    ASSERT_TRUE(idle.send("a"));
    ASSERT_TRUE(printer.waitForBytes(1, kWaitMs));
    // Alone, the idle host keeps its connection past the time-out.
    EXPECT_FALSE(idle.closedByPrinter(600));

    Host waiting("127.0.2.203");
    ASSERT_TRUE(waiting.send(kStatusRequest));
    EXPECT_TRUE(idle.closedByPrinter(kWaitMs));
    EXPECT_EQ(waiting.receive(1, kWaitMs), "\x16");
    waiting.close();
    ASSERT_TRUE(printer.waitForBytes(4, kWaitMs));
    printer.finish();
    std::vector<Event> connections = connectionEvents(printer);
    ASSERT_GE(connections.size(), 1u);
    EXPECT_EQ(connections[0].field("ended"), "idle");
    EXPECT_EQ(connections[0].field("bytes"), "1");
}

// A host that sends status requests as fast as it can and never reads the
// replies, on small socket buffers (the printer's send buffer is made small
// too) so that the replies fill them after kilobytes. It writes until the printer drops the
// connection (a write fails), until its writes have made no progress for stallMs (0: never), or for
// 60 seconds at most.
struct DeafHost {
    bool dropped = false;  // a write failed: the printer closed the connection
    bool stalled = false;  // the printer reads nothing more

    void run(const std::string& address, int stallMs) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(9100);
        ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
            std::string requests;
            for (int i = 0; i < 1000; ++i) requests += kStatusRequest;
            using Clock = std::chrono::steady_clock;
            const auto end = Clock::now() + std::chrono::seconds(60);
            auto progress = Clock::now();
            while (Clock::now() < end) {
                if (stallMs > 0 && Clock::now() - progress > std::chrono::milliseconds(stallMs)) {
                    stalled = true;
                    break;
                }
                pollfd pfd{fd, POLLOUT, 0};
                if (::poll(&pfd, 1, 50) <= 0) continue;
                ssize_t n =
                    ::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    progress = Clock::now();
                else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    dropped = true;
                    break;
                }
            }
        }
        ::close(fd);
    }
};

// A host that never reads its replies is dropped once the printer has
// waited the send time-out for it to take any, with an event; the host
// behind it is served and gets its reply.
TEST(Connections, AHostThatNeverReadsIsDroppedAfterTheSendTimeout) {
    VirtualPrinter printer;
    TcpTransport tcp(printer, "127.0.15.1");
    ASSERT_TRUE(tcp.listening()) << tcp.error();
    tcp.setSendTimeout(300);
    tcp.setSendBuffer(4096);
    DeafHost deaf;
    std::thread deafThread([&deaf] { deaf.run("127.0.15.1", 0); });
    bool firstTaken = tcp.waitForConnections(1, kWaitMs);
    std::string reply;
    {
        Host next("127.0.15.1");
        if (next.connected() && next.send(kStatusRequest)) reply = next.receive(1, kWaitMs);
    }
    deafThread.join();
    EXPECT_TRUE(firstTaken);
    EXPECT_TRUE(deaf.dropped);
    EXPECT_EQ(reply, "\x16");
    EXPECT_TRUE(tcp.waitForConnections(2, kWaitMs));
    printer.finish();
    std::vector<Event> connections = connectionEvents(printer);
    ASSERT_GE(connections.size(), 1u);
    EXPECT_EQ(connections[0].field("ended"), "send-timeout");
    EXPECT_GT(std::stoul(connections[0].field("bytes")), 0u);
}

// With a send time-out far longer than the test, a printer held by a host
// that never reads still stops at once when asked (as on SIGTERM).
TEST(Connections, APrinterHeldByAHostThatNeverReadsStillStops) {
    VirtualPrinter printer;
    DeafHost deaf;
    {
        TcpTransport tcp(printer, "127.0.15.2");
        ASSERT_TRUE(tcp.listening()) << tcp.error();
        tcp.setSendTimeout(3600 * 1000);
        tcp.setSendBuffer(4096);
        std::thread deafThread([&deaf] { deaf.run("127.0.15.2", 1000); });
        deafThread.join();
    }  // stops and joins the serving thread
    EXPECT_TRUE(deaf.stalled);
    printer.finish();
    std::vector<Event> connections = connectionEvents(printer);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].field("ended"), "stopped");
}

// On the terminal too: replies its host never reads fill the terminal,
// and the printer still stops when asked.
TEST(Terminal, APrinterHeldByAHostThatNeverReadsStillStops) {
    VirtualPrinter printer;
    bool stalled = false;
    {
        PtyTransport pty(printer);
        ASSERT_TRUE(pty.open()) << pty.error();
        int fd = ::open(pty.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        std::string requests;
        for (int i = 0; i < 1000; ++i) requests += kStatusRequest;
        // Writes until the printer has read nothing for a second (or 60 s).
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::seconds(60);
        auto progress = Clock::now();
        while (Clock::now() < end && !stalled) {
            pollfd pfd{fd, POLLOUT, 0};
            if (::poll(&pfd, 1, 50) > 0 && ::write(fd, requests.data(), requests.size()) > 0)
                progress = Clock::now();
            stalled = Clock::now() - progress > std::chrono::seconds(1);
        }
        ::close(fd);
    }  // stops and joins the serving thread
    EXPECT_TRUE(stalled);
    EXPECT_GT(printer.received().size(), 0u);
}

}  // namespace
}  // namespace quilvane::vprinter
