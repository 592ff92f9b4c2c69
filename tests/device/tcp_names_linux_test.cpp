// SPDX-License-Identifier: LGPL-2.1-or-later
// Network printers by host name, port and IPv6 address, and the open bounded
// by TempoConexao. Addresses of their own: 127.0.7.x, 127.0.12.20 and up, and
// ports other than 9100 on 127.0.0.1 and ::1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "library_fixture.h"
#include "quilvane.h"
#include "silent_listener.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class TcpNamesLinuxTest : public LibraryTest {
  protected:
    TestPrinter printer_;
};

TEST_F(TcpNamesLinuxTest, LocalhostWithAPort) {
    TcpTransport server(printer_, "127.0.0.1", 19171);
    ASSERT_TRUE(server.listening()) << server.error();
    // localhost may resolve to ::1 first, where nothing listens: the next
    // address is tried.
    StdoutCapture out;
    ASSERT_EQ(VEK_IniciaPorta("localhost:19171"), 1) << out.text();
    EXPECT_EQ(libraryState().lineColumns, 64);
    EXPECT_EQ(VEK_ImprimeTexto("by name\n"), 1);
    EXPECT_TRUE(printer_.waitForText("by name\n", 10000));
    EXPECT_EQ(server.connections(), 1);
    VEK_FechaPorta();
}

TEST_F(TcpNamesLinuxTest, ADottedAddressWithAPort) {
    TcpTransport server(printer_, "127.0.7.2", 9101);
    ASSERT_TRUE(server.listening()) << server.error();
    ASSERT_EQ(VEK_IniciaPorta("127.0.7.2:9101"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("port 9101\n"), 1);
    EXPECT_TRUE(printer_.waitForText("port 9101\n", 10000));
    VEK_FechaPorta();
}

// An IPv6 listener of the test's own: takes one connection and what it sends.
class Ipv6Listener {
  public:
    explicit Ipv6Listener(int port) {
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 1) != 0) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }
    }
    ~Ipv6Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    // Accepts one connection and reads until it closes.
    std::string takeOne() {
        int peer = ::accept(fd_, nullptr, nullptr);
        if (peer < 0) return "";
        std::string bytes;
        char buffer[1024];
        ssize_t n;
        while ((n = ::read(peer, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        ::close(peer);
        return bytes;
    }

  private:
    int fd_ = -1;
};

TEST_F(TcpNamesLinuxTest, AnIPv6AddressInBracketsWithAPort) {
    Ipv6Listener listener(19172);
    if (!listener.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    std::string received;
    std::thread take([&] { received = listener.takeOne(); });
    ASSERT_EQ(VEK_IniciaPorta("[::1]:19172"), 1);  // no replies: 48 columns
    EXPECT_EQ(libraryState().lineColumns, 48);
    EXPECT_EQ(VEK_ImprimeTexto("over IPv6"), 1);
    VEK_FechaPorta();
    take.join();
    EXPECT_EQ(received, TestPrinter::modelRequest() + TestPrinter::firmwareRequest() +
                            TestPrinter::dateRequest() + "over IPv6");
}

TEST_F(TcpNamesLinuxTest, AConnectWithoutAnswerEndsWithinTempoConexao) {
    SilentListener listener("127.0.7.3");
    ASSERT_TRUE(listener.ready());
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "400"), 1);
    for (const char* name : {"127.0.7.3", "127.0.7.3:9100"}) {
        StdoutCapture out;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(VEK_IniciaPorta(name), 0) << name;
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
        EXPECT_EQ(out.text(), "Failed to establish connection with server\r\n");
        EXPECT_GE(took, 350) << name;         // it did wait for an answer
        EXPECT_LT(took, 400 + 3000) << name;  // and not for the system's time-out
    }
}

TEST_F(TcpNamesLinuxTest, AnOpenThatTimedOutLeavesNoConnectBehind) {
    SilentListener listener("127.0.12.20");
    ASSERT_TRUE(listener.ready());
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "400"), 1);
    {
        StdoutCapture out;
        ASSERT_EQ(VEK_IniciaPorta("127.0.12.20"), 0);
    }
    // The printer comes back. A connect the failed open left going would
    // reach it at its next SYN, a second or three after it began, and the
    // host's next writes would print there.
    listener.makeRoom();
    EXPECT_FALSE(listener.connectionWithin(4000));
}

TEST_F(TcpNamesLinuxTest, WithTempoConexaoANameThatIsAnsweredStillConnects) {
    TcpTransport server(printer_, "127.0.7.4");
    ASSERT_TRUE(server.listening()) << server.error();
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "5000"), 1);
    ASSERT_EQ(VEK_IniciaPorta("127.0.7.4"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("bounded\n"), 1);
    EXPECT_TRUE(printer_.waitForText("bounded\n", 10000));
    VEK_FechaPorta();
}

}  // namespace
}  // namespace quilvane::testing
