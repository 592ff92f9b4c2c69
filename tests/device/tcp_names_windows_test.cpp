// SPDX-License-Identifier: LGPL-2.1-or-later
// The DLL's network opens through Windows Sockets: a host name and a port
// looked up within TempoConexao, and a connect without answer that ends
// within it. Addresses of their own: 127.0.7.x, and 127.0.0.1 on port 19173.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

#include "library_fixture.h"
#include "quilvane.h"
#include "silent_listener.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class TcpNamesWindowsTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        WSADATA data;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override {
        ::WSACleanup();
        LibraryTest::TearDown();
    }
    TestPrinter printer_;
};

TEST_F(TcpNamesWindowsTest, LocalhostWithAPortWithinTempoConexao) {
    TcpTransport server(printer_, "127.0.0.1", 19173);
    ASSERT_TRUE(server.listening()) << server.error();
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "5000"), 1);
    StdoutCapture out;
    ASSERT_EQ(VEK_IniciaPorta("localhost:19173"), 1) << out.text();
    EXPECT_EQ(VEK_ImprimeTexto("by name\n"), 1);
    EXPECT_TRUE(printer_.waitForText("by name\n", 10000));
    VEK_FechaPorta();
}

TEST_F(TcpNamesWindowsTest, AConnectWithoutAnswerEndsWithinTempoConexao) {
    SilentListener listener("127.0.7.5");
    ASSERT_TRUE(listener.ready());
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "400"), 1);
    StdoutCapture out;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(VEK_IniciaPorta("127.0.7.5:9100"), 0);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    EXPECT_EQ(out.text(), "Failed to establish connection with server\r\n");
    EXPECT_LT(took, 400 + 3000);
}

}  // namespace
}  // namespace quilvane::testing
