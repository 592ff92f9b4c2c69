// The serial device: its definition text, and real I/O on a pseudo-terminal
// with the printer double on the other side.
#include <gtest/gtest.h>

#include <unistd.h>

#include "device/device_serial_port.h"
#include "library_fixture.h"
#include "printer_double.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

struct DefinitionCase {
    const char* name;
    int baud;
    const char* mode;
    const char* message;     // standard output of the open
    const char* definition;  // the built text, when the definition is valid
};

class SerialDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(SerialDefinitionTest, BuildsOrRefusesTheDefinition) {
    const DefinitionCase& c = GetParam();
    DeviceSerialPort port;
    port.setBaud(c.baud);
    port.configure(c.mode);
    StdoutCapture out;
    EXPECT_EQ(port.open("/nonexistent/ttyS0"), 1);
    EXPECT_EQ(out.text(), c.message);
    EXPECT_STREQ(port.settings().dcbText, c.definition);
    EXPECT_EQ(port.settings().handle, platform::kNoSerialHandle);
}

constexpr const char* kNoPort = "unable to open comport\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, SerialDefinitionTest,
    ::testing::Values(
        DefinitionCase{"Default", 19200, "8N1", kNoPort,
                       "baud=19200 data=8 parity=n stop=1 dtr=on rts=on"},
        DefinitionCase{"Megabaud", 1000000, "8N1", kNoPort,
                       "baud=1000000 data=8 parity=n stop=1 dtr=on rts=on"},
        DefinitionCase{"SevenEvenTwo", 9600, "7e2", kNoPort,
                       "baud=9600 data=7 parity=e stop=2 dtr=on rts=on"},
        DefinitionCase{"FiveOddOne", 110, "5O1", kNoPort,
                       "baud=110 data=5 parity=o stop=1 dtr=on rts=on"},
        DefinitionCase{"RateNotInTable", 14400, "8N1", "invalid baudrate\n", ""},
        DefinitionCase{"ModeTooShort", 9600, "8N", "invalid mode \"8N\"\n", ""},
        DefinitionCase{"ModeTooLong", 9600, "8N1X", "invalid mode \"8N1X\"\n", ""},
        DefinitionCase{"ModeCutAtSevenCharacters", 9600, "8N1-and-more", "invalid mode \"8N1-and\"\n", ""},
        DefinitionCase{"NineDataBits", 9600, "9N1", "invalid number of data-bits '9'\n", ""},
        DefinitionCase{"ParityX", 9600, "8X1", "invalid parity 'X'\n", ""},
        DefinitionCase{"ThreeStopBits", 9600, "8N3", "invalid number of stop bits '3'\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialPort, EmptyNameFailsWithoutAMessage) {
    DeviceSerialPort port;
    StdoutCapture out;
    EXPECT_EQ(port.open(""), 1);
    EXPECT_EQ(out.text(), "");
}

class SerialPtyTest : public ::testing::Test {
protected:
    TemporaryDirectory directory_;
    PrinterDouble printer_;
    PtyPrinter pty_{printer_, directory_.file("ttyPRINTER")};
};

TEST_F(SerialPtyTest, WritesBytesInOrderAndReadsTheReplyWithoutWaiting) {
    DeviceSerialPort port;
    port.setBaud(19200);
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    unsigned char buffer[64] = {};
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);  // nothing has arrived yet

    const unsigned char bytes[] = {'a', 0x00, 0xFF, '\n', 0x1D, 0x49, 0x43};
    EXPECT_EQ(port.write(bytes, sizeof bytes), 0);
    EXPECT_EQ(port.writeByte(0x10A), 0);  // only the low 8 bits go out
    ASSERT_TRUE(printer_.waitForBytes(8, 2000));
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

TEST_F(SerialPtyTest, PortInUseIsRefused) {
    DeviceSerialPort first;
    DeviceSerialPort second;
    ASSERT_EQ(first.open(pty_.portName().c_str()), 0);
    StdoutCapture out;
    EXPECT_EQ(second.open(pty_.portName().c_str()), 1);
    EXPECT_EQ(out.text(), "unable to open comport\n");
    first.close();
    EXPECT_EQ(second.open(pty_.portName().c_str()), 0);
}

TEST_F(SerialPtyTest, OpeningAgainWithoutCloseReleasesTheEarlierHandle) {
    DeviceSerialPort port;
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    ASSERT_EQ(port.open(pty_.portName().c_str()), 0);
    port.close();
    DeviceSerialPort other;
    EXPECT_EQ(other.open(pty_.portName().c_str()), 0);
}

TEST_F(SerialPtyTest, ClosedPortFailsWritesAndReadsNothing) {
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

TEST_F(SerialPtyTest, RatesWithoutATermiosConstantStillOpen) {
    for (int rate : {128000, 256000, 500000, 1000000, 110}) {
        DeviceSerialPort port;
        port.setBaud(rate);
        EXPECT_EQ(port.open(pty_.portName().c_str()), 0) << rate;
    }
}

class SerialLibraryTest : public LibraryTest {
protected:
    PrinterDouble printer_;
    std::unique_ptr<PtyPrinter> pty_;
    void SetUp() override {
        LibraryTest::SetUp();
        pty_ = std::make_unique<PtyPrinter>(printer_, directory_->file("ttyPRINTER"));
    }
    void TearDown() override {
        LibraryTest::TearDown();
        pty_.reset();
    }
};

TEST_F(SerialLibraryTest, OpensIdentifiesPrintsAndLogsOverARealTerminal) {
    VEK_HabilitarLog(1);
    ASSERT_EQ(VEK_IniciaPorta(pty_->portName().c_str()), 1);
    EXPECT_EQ(libraryState().lineColumns, 64);
    EXPECT_EQ(libraryState().itemLineColumns, 64);
    EXPECT_STREQ(libraryState().firmwareVersion, "1.0AQ");
    EXPECT_EQ(VEK_ImprimeTexto("Recibo 1\n"), 1);
    ASSERT_TRUE(printer_.waitForText("Recibo 1\n", 2000));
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
