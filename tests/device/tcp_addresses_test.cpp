// SPDX-License-Identifier: LGPL-2.1-or-later
// A host name with several addresses. The name "multi" resolves through the
// tests' own lookup to the addresses each case lists, in its order, so that
// the order is the test's and not the resolver's. Addresses of their own:
// 127.0.12.1 to 127.0.12.19.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device/device_tcp_client.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "silent_listener.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class TcpAddressesTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        replaceHostLookup([this](const char* host, std::uint16_t port, int,
                                 std::vector<platform::SocketAddress>& found) {
            found.clear();
            if (std::string(host) != "multi") return platform::ResolveStatus::NotFound;
            for (const std::string& text : addresses_) {
                std::uint32_t address = 0;
                if (platform::parseIPv4Address(text.c_str(), address))
                    found.push_back(platform::ipv4SocketAddress(address, port));
            }
            return platform::ResolveStatus::Resolved;
        });
    }
    void TearDown() override {
        replaceHostLookup(nullptr);
        LibraryTest::TearDown();
    }
    std::vector<std::string> addresses_;
};

long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// What stands at an address of a case.
enum class At {
    Printer,  // a printer that answers
    Silent,   // a connect there is never answered
    Nothing,  // a connect there is refused
};

struct Address {
    At at;
    const char* address;
};

struct Case {
    const char* what;
    std::vector<Address> addresses;
    const char* tempoConexao;
    bool opens;
    // Bounds of the open's time, in milliseconds. An open that succeeds
    // within TempoConexao has connected within it; the bound of 30 s, the
    // identification included, is well short of the system's connect
    // time-out for an address that never answers (two minutes and more).
    long long atLeast;
    long long below;
};

TEST_F(TcpAddressesTest, OneAddressThatNeverAnswersCannotUseUpTheOpen) {
    const Case cases[] = {
        {"dead first, within TempoConexao",
         {{At::Silent, "127.0.12.1"}, {At::Printer, "127.0.12.2"}},
         "3000",
         true,
         0,
         30000},
        {"dead first, no TempoConexao: not the system's connect time-out",
         {{At::Silent, "127.0.12.3"}, {At::Printer, "127.0.12.4"}},
         "0",
         true,
         0,
         30000},
        {"two dead first",
         {{At::Silent, "127.0.12.5"}, {At::Silent, "127.0.12.6"}, {At::Printer, "127.0.12.7"}},
         "3000",
         true,
         0,
         30000},
        {"refused first",
         {{At::Nothing, "127.0.12.8"}, {At::Printer, "127.0.12.9"}},
         "3000",
         true,
         0,
         30000},
        {"every address dead: the whole TempoConexao, then the failure",
         {{At::Silent, "127.0.12.10"}, {At::Silent, "127.0.12.11"}},
         "1000",
         false,
         950,
         1000 + 3000},
        {"one address, dead: the whole TempoConexao, as for a dotted address",
         {{At::Silent, "127.0.12.12"}},
         "400",
         false,
         350,
         400 + 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SilentListener>> silent;
        std::vector<std::unique_ptr<TestPrinter>> printers;
        std::vector<std::unique_ptr<TcpTransport>> servers;
        addresses_.clear();
        for (const Address& a : c.addresses) {
            addresses_.push_back(a.address);
            if (a.at == At::Silent) {
                silent.push_back(std::make_unique<SilentListener>(a.address));
                ASSERT_TRUE(silent.back()->ready()) << a.address;
            } else if (a.at == At::Printer) {
                printers.push_back(std::make_unique<TestPrinter>());
                servers.push_back(std::make_unique<TcpTransport>(*printers.back(), a.address));
                ASSERT_TRUE(servers.back()->listening()) << servers.back()->error();
            }
        }
        ASSERT_EQ(VEK_DefineOpcao("TempoConexao", c.tempoConexao), 1);
        StdoutCapture out;
        auto start = std::chrono::steady_clock::now();
        int opened = VEK_IniciaPorta("multi");
        long long took = millisecondsSince(start);
        std::string said = out.text();
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        if (c.opens) {
            EXPECT_EQ(opened, 1) << said;
            EXPECT_EQ(VEK_ImprimeTexto("multi\n"), 1);
            EXPECT_TRUE(printers.back()->waitForText("multi\n", 2000));
        } else {
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(said, "Failed to establish connection with server\r\n");
        }
        VEK_FechaPorta();
    }
}

TEST_F(TcpAddressesTest, TheFirstAddressThatAnswersIsKept) {
    TestPrinter first;
    TestPrinter second;
    TcpTransport firstServer(first, "127.0.12.13");
    TcpTransport secondServer(second, "127.0.12.14");
    ASSERT_TRUE(firstServer.listening()) << firstServer.error();
    ASSERT_TRUE(secondServer.listening()) << secondServer.error();
    addresses_ = {"127.0.12.13", "127.0.12.14"};
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "3000"), 1);
    ASSERT_EQ(VEK_IniciaPorta("multi"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("first\n"), 1);
    EXPECT_TRUE(first.waitForText("first\n", 2000));
    VEK_FechaPorta();
    EXPECT_TRUE(firstServer.waitForDisconnect(2000));
    EXPECT_EQ(firstServer.connections(), 1);
    EXPECT_EQ(secondServer.connections(), 0);
}

}  // namespace
}  // namespace quilvane::testing
