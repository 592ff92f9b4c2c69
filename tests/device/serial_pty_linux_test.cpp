// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial device doing real I/O on a pseudo-terminal, with the virtual
// printer on the other side.
#include <gtest/gtest.h>
#include <unistd.h>

#include "device/device_serial_port.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class SerialPtyLinuxTest : public ::testing::Test {
  protected:
    TemporaryDirectory directory_;
    TestPrinter printer_;
    PtyTransport pty_{printer_, directory_.file("ttyPRINTER")};
};

TEST_F(SerialPtyLinuxTest, WritesBytesInOrderAndReadsTheReplyWithoutWaiting) {
    DeviceSerialPort port;
    port.setBaud(19200);
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    unsigned char buffer[64] = {};
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);  // nothing has arrived yet

    const unsigned char bytes[] = {'a', 0x00, 0xFF, '\n', 0x1D, 0x49, 0x43};
    EXPECT_EQ(port.write(bytes, sizeof bytes), 0);
    EXPECT_EQ(port.writeByte(0x10A), 0);  // only the low 8 bits go out
    ASSERT_TRUE(printer_.waitForBytes(8, 10000));
    EXPECT_EQ(printer_.received(), std::string("a\0\xFF\n\x1D\x49\x43\x0A", 8));

    std::string reply;
    for (int tries = 0; tries < 200 && reply.size() < 10; ++tries) {
        int n = port.read(buffer, sizeof buffer);
        reply.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        if (n == 0) ::usleep(5000);
    }
    EXPECT_EQ(reply, std::string("_GP-80300\0", 10));
    EXPECT_EQ(port.close(), 1);
}

TEST_F(SerialPtyLinuxTest, PortInUseIsRefused) {
    DeviceSerialPort first;
    DeviceSerialPort second;
    ASSERT_EQ(first.open(pty_.portName().c_str()), 0);
    StdoutCapture out;
    EXPECT_EQ(second.open(pty_.portName().c_str()), 1);
    EXPECT_EQ(out.text(), "unable to open comport\n");
    first.close();
    EXPECT_EQ(second.open(pty_.portName().c_str()), 0);
}

TEST_F(SerialPtyLinuxTest, OpeningAgainWithoutCloseReleasesTheEarlierHandle) {
    DeviceSerialPort port;
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    port.close();
    DeviceSerialPort other;
    EXPECT_EQ(other.open(pty_.portName().c_str()), 0);
}

TEST_F(SerialPtyLinuxTest, ClosedPortFailsWritesAndReadsNothing) {
    DeviceSerialPort port;
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    EXPECT_EQ(port.close(), 1);
    EXPECT_EQ(port.close(), 1);
    const unsigned char byte = 'x';
    EXPECT_EQ(port.write(&byte, 1), 1);
    EXPECT_EQ(port.write(&byte, 0), 0);
    unsigned char buffer[4];
    EXPECT_EQ(port.read(buffer, 4), 0);
}

TEST_F(SerialPtyLinuxTest, RatesWithoutATermiosConstantStillOpen) {
    for (int rate : {128000, 256000, 500000, 1000000, 110}) {
        DeviceSerialPort port;
        port.setBaud(rate);
        EXPECT_EQ(port.open(pty_.portName().c_str()), 0) << rate;
    }
}

class SerialLibraryLinuxTest : public LibraryTest {
  protected:
    TestPrinter printer_;
    std::unique_ptr<PtyTransport> pty_;
    void SetUp() override {
        LibraryTest::SetUp();
        pty_ = std::make_unique<PtyTransport>(printer_, directory_->file("ttyPRINTER"));
    }
    void TearDown() override {
        LibraryTest::TearDown();
        pty_.reset();
    }
};

TEST_F(SerialLibraryLinuxTest, OpensIdentifiesPrintsAndLogsOverARealTerminal) {
    VEK_HabilitarLog(1);
    ASSERT_EQ(VEK_IniciaPorta(pty_->portName().c_str()), 1);
    EXPECT_EQ(libraryState().lineColumns, 64);
    EXPECT_EQ(libraryState().itemLineColumns, 64);
    EXPECT_STREQ(libraryState().firmwareVersion, "1.0AQ");
    EXPECT_EQ(VEK_ImprimeTexto("Recibo 1\n"), 1);
    ASSERT_TRUE(printer_.waitForText("Recibo 1\n", 10000));
    EXPECT_EQ(printer_.received(), "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44Recibo 1\n");
    EXPECT_EQ(VEK_FechaPorta(), 1);
    EXPECT_EQ(VEK_ImprimeTexto("after close"), 0);
    std::vector<std::string> records = logRecords();
    ASSERT_EQ(records.size(), 14u);
    EXPECT_EQ(records[9], "Funcao: ZAL_ImprimeTexto, Retorno: 1");
    EXPECT_EQ(records[13], "Funcao: ZAL_ImprimeTexto, Retorno: 0");
}

}  // namespace
}  // namespace quilvane::testing
