// SPDX-License-Identifier: LGPL-2.1-or-later
// The TCP device against the virtual printer on a loopback listener. Port 9100
// is fixed, so every test listens on an address of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "device/device_tcp_client.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class TcpTest : public LibraryTest {
  protected:
    DeviceTCPClient& tcpDevice() {
        auto device = std::make_unique<DeviceTCPClient>();
        DeviceTCPClient& tcp = *device;
        libraryState().currentDevice = std::move(device);
        tcp.configure("9100");
        return tcp;
    }
    TestPrinter printer_;
};

TEST_F(TcpTest, ConnectsToPort9100AndSendsInOrder) {
    TcpTransport server(printer_, "127.0.0.11");
    ASSERT_TRUE(server.listening());
    DeviceTCPClient& tcp = tcpDevice();
    EXPECT_EQ(tcp.kind(), 1);
    ASSERT_EQ(tcp.open("127.0.0.11"), 0);
    ASSERT_TRUE(server.waitForConnections(1, 10000));
    const unsigned char bytes[] = {'o', 'k', 0x00, 0xFF};
    EXPECT_EQ(tcp.write(bytes, 4), 0);
    EXPECT_EQ(tcp.writeByte('\n'), 0);
    EXPECT_EQ(tcp.write(bytes, 0), 0);
    ASSERT_TRUE(printer_.waitForBytes(5, 10000));
    EXPECT_EQ(printer_.received(), std::string("ok\0\xFF\n", 5));
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(TcpTest, APortAfterTheAddressIsHonoured) {
    TcpTransport usual(printer_, "127.0.0.12");
    TestPrinter other;
    TcpTransport server(other, "127.0.0.12", 4000);
    ASSERT_TRUE(server.listening()) << server.error();
    DeviceTCPClient& tcp = tcpDevice();
    EXPECT_EQ(tcp.open("127.0.0.12:4000"), 0);
    EXPECT_TRUE(server.waitForConnections(1, 10000));
    EXPECT_EQ(usual.connections(), 0);
}

TEST_F(TcpTest, AnEmptyNameFailsWithoutAMessage) {
    DeviceTCPClient& tcp = tcpDevice();
    StdoutCapture out;
    EXPECT_EQ(tcp.open(""), 1);
    EXPECT_EQ(out.text(), "");
}

TEST_F(TcpTest, NamesOfNoKnownFormListTheForms) {
    for (const char* address : {"127.0.0.13:", "127.0.0.13:x", "127.0.0.13:70000", "two words"}) {
        DeviceTCPClient& tcp = tcpDevice();
        StdoutCapture out;
        EXPECT_EQ(tcp.open(address), 1) << address;
        std::string text = out.text();
        EXPECT_EQ(
            text.rfind(std::string("unknown port name \"") + address + "\": use a serial port", 0),
            0u)
            << text;
        EXPECT_NE(text.find("RAW:<queue>"), std::string::npos) << text;
        EXPECT_NE(text.find("[v6]:port"), std::string::npos) << text;
    }
}

TEST_F(TcpTest, AHostNameThatDoesNotResolveSaysSo) {
    // .invalid never resolves.
    VEK_DefineOpcao("TempoConexao", "5000");
    StdoutCapture out;
    EXPECT_EQ(VEK_IniciaPorta("printer.invalid"), 0);
    std::string text = out.text();
    EXPECT_EQ(text.rfind("unable to resolve host name \"printer.invalid\"", 0), 0u) << text;
}

TEST_F(TcpTest, AddressOfFiftyCharactersIsRefused) {
    std::string address = "127.0.0.14:" + std::string(39, '0');  // 50 characters
    DeviceTCPClient& tcp = tcpDevice();
    EXPECT_EQ(tcp.open(address.c_str()), 1);
    EXPECT_EQ(VEK_IniciaPorta(address.c_str()), 0);
}

TEST_F(TcpTest, NoListenerFailsTheOpenAndLaterWritesFailAtTheSend) {
    StdoutCapture out;
    EXPECT_EQ(VEK_IniciaPorta("127.0.0.15"), 0);
    EXPECT_EQ(out.text(), "Failed to establish connection with server\r\n");
    libraryState().portClosed = 0;  // as after an earlier successful open
    StdoutCapture more;
    EXPECT_EQ(VEK_ImprimeTexto("x"), 0);
    EXPECT_EQ(more.text(), "Send failed\n");
}

TEST_F(TcpTest, AfterCloseWritesAndReadsFail) {
    TcpTransport server(printer_, "127.0.0.16");
    DeviceTCPClient& tcp = tcpDevice();
    ASSERT_EQ(tcp.open("127.0.0.16"), 0);
    EXPECT_EQ(tcp.close(), 1);
    EXPECT_TRUE(server.waitForDisconnect(2000));
    StdoutCapture out;
    const unsigned char byte = 'x';
    EXPECT_EQ(tcp.write(&byte, 1), 1);
    EXPECT_EQ(tcp.writeByte('x'), 1);
    unsigned char buffer[8];
    EXPECT_EQ(tcp.read(buffer, 8), 0);
    EXPECT_EQ(out.text(),
              "Unable to connect to server!\nUnable to connect to server!\nrecv failed\n");
    EXPECT_EQ(tcp.close(), 1);
}

TEST_F(TcpTest, ReadBeforeTheAnswerReturnsZeroThenTheReplyArrives) {
    TcpTransport server(printer_, "127.0.0.17");
    DeviceTCPClient& tcp = tcpDevice();
    ASSERT_EQ(tcp.open("127.0.0.17"), 0);
    unsigned char buffer[64];
    {
        StdoutCapture out;
        EXPECT_EQ(tcp.read(buffer, 64), 0);
        EXPECT_EQ(out.text(), "recv failed\n");
    }
    const unsigned char request[] = {0x1D, 0x49, 0x43};
    ASSERT_EQ(tcp.write(request, 3), 0);
    ASSERT_TRUE(printer_.waitForBytes(3, 10000));
    std::string reply;
    for (int tries = 0; tries < 200 && reply.size() < 10; ++tries) {
        StdoutCapture out;  // "recv failed" until it arrives
        int n = tcp.read(buffer, 64);
        reply.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        if (n == 0) platform::sleepMilliseconds(5);
    }
    EXPECT_EQ(reply, std::string("_GP-80300\0", 10));
}

TEST_F(TcpTest, OpeningAgainClosesTheFirstConnection) {
    TcpTransport first(printer_, "127.0.0.18");
    TestPrinter otherPrinter;
    TcpTransport second(otherPrinter, "127.0.0.19");
    ASSERT_EQ(tcpDevice().open("127.0.0.18"), 0);
    ASSERT_TRUE(first.waitForConnections(1, 10000));
    ASSERT_EQ(tcpDevice().open("127.0.0.19"), 0);
    EXPECT_TRUE(first.waitForDisconnect(2000));
    EXPECT_TRUE(second.waitForConnections(1, 10000));
}

TEST_F(TcpTest, ALargeWriteWaitsUntilThePrinterHasTakenEveryByte) {
    TcpTransport server(printer_, "127.0.0.20");
    DeviceTCPClient& tcp = tcpDevice();
    ASSERT_EQ(tcp.open("127.0.0.20"), 0);
    ASSERT_TRUE(server.waitForConnections(1, 10000));
    server.setReading(false);  // the socket buffers fill up
    // The in-process printer draws what it takes, slowly under the
    // sanitizers: the write's bound for no progress is not what this test is
    // about, so it is made long enough for any build.
    libraryState().tcpSendTimeoutMs = 120000;
    std::string data(8 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
    std::thread resume([&] {
        platform::sleepMilliseconds(300);
        server.setReading(true);
    });
    int result = tcp.write(reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()));
    resume.join();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(printer_.waitForBytes(data.size(), 120000));
    EXPECT_TRUE(printer_.received() == data);
}

TEST_F(TcpTest, APrinterThatTakesNothingFailsTheWriteAfterTheTimeOut) {
    TcpTransport server(printer_, "127.0.0.21");
    libraryState().tcpSendTimeoutMs = 200;
    DeviceTCPClient& tcp = tcpDevice();
    ASSERT_EQ(tcp.open("127.0.0.21"), 0);
    ASSERT_TRUE(server.waitForConnections(1, 10000));
    server.setReading(false);
    std::string data(32 * 1024 * 1024, 'x');
    StdoutCapture out;
    EXPECT_EQ(tcp.write(reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size())),
              1);
    EXPECT_EQ(out.text(), "Send failed\n");
}

TEST_F(TcpTest, AConnectionClosedByThePrinterFailsWrites) {
#ifdef SIGPIPE
    // SIGPIPE at its default would end this test process.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
#endif
    TcpTransport server(printer_, "127.0.0.22");
    DeviceTCPClient& tcp = tcpDevice();
    ASSERT_EQ(tcp.open("127.0.0.22"), 0);
    ASSERT_TRUE(server.waitForConnections(1, 10000));
    server.dropConnection();
    ASSERT_TRUE(server.waitForDisconnect(2000));
    std::string data(64 * 1024, 'x');
    int result = 0;
    StdoutCapture out;
    for (int i = 0; i < 50 && result == 0; ++i) {
        result = tcp.write(reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()));
        platform::sleepMilliseconds(10);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.text(), "Send failed\n");
}

TEST_F(TcpTest, IniciaPortaIdentifiesANetworkPrinter) {
    TestPrinter printer("GP-L80160");
    TcpTransport server(printer, "127.0.0.23");
    StdoutCapture out;  // the queries' reads may print "recv failed"
    ASSERT_EQ(VEK_IniciaPorta("127.0.0.23"), 1);
    EXPECT_EQ(libraryState().currentDevice->kind(), 1);
    EXPECT_EQ(libraryState().lineColumns, 64);
    EXPECT_EQ(VEK_ImprimeTexto("network\n"), 1);
    EXPECT_TRUE(printer.waitForText("network\n", 10000));
    EXPECT_EQ(VEK_FechaPorta(), 1);
    EXPECT_TRUE(server.waitForDisconnect(2000));
}

}  // namespace
}  // namespace quilvane::testing
