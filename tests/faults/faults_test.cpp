// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer and host faults that every platform must survive: a printer that
// stops reading, one that never answers, one that answers garbage, a log
// that cannot be written, and parameters far beyond any receipt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/device_tcp_client.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FaultTest : public LibraryTest {
  protected:
    void connect(TcpTransport& server, const char* address) {
        ASSERT_TRUE(server.listening());
        auto device = std::make_unique<DeviceTCPClient>();
        device->configure("9100");
        ASSERT_EQ(device->open(address), 0);
        libraryState().currentDevice = std::move(device);
        libraryState().portClosed = 0;
    }
    TestPrinter printer_;
};

TEST_F(FaultTest, APrinterThatStopsReadingFailsTheWriteAfterItsBound) {
    TcpTransport server(printer_, "127.0.5.10");
    server.setReading(false);
    connect(server, "127.0.5.10");
    libraryState().tcpSendTimeoutMs = 500;
    std::string receipt(64 * 1024 * 1024, 'r');
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ComandoTX(receipt.data(), static_cast<int>(receipt.size())), 0);
    double took = secondsSince(start);
    EXPECT_GE(took, 0.4);
    EXPECT_LT(took, 10.0);
    // What arrives once the printer reads again is a prefix, nothing doubled.
    server.setReading(true);
    VEK_FechaPorta();
    // The printer still draws what the socket buffers held: slowly under the
    // sanitizers.
    ASSERT_TRUE(server.waitForDisconnect(120000));
    std::string received = printer_.received();
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), receipt.size());
    EXPECT_EQ(received.find_first_not_of('r'), std::string::npos);
}

TEST_F(FaultTest, ASilentPrinterStillOpensWithDefaultsAndGivesNoStatus) {
    for (const std::string& request :
         {TestPrinter::modelRequest(), TestPrinter::firmwareRequest(), TestPrinter::dateRequest(),
          TestPrinter::statusRequest(1), TestPrinter::statusRequest(2),
          TestPrinter::statusRequest(4)})
        printer_.setReply(request, "");
    TcpTransport server(printer_, "127.0.5.11");
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(VEK_IniciaPorta("127.0.5.11"), 1);
    EXPECT_EQ(libraryState().lineColumns, 48);
    EXPECT_EQ(VEK_Le_Status(), 0);
    EXPECT_EQ(VEK_Le_Status_Gaveta(), 0);
    EXPECT_EQ(VEK_ImprimeTexto("still prints\n"), 1);
    EXPECT_TRUE(printer_.waitForText("still prints\n", 5000));
}

TEST_F(FaultTest, GarbageRepliesNeverOverrunTheCallersBuffers) {
    std::string garbage(300, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(0xA5 ^ i);
    for (const std::string& request :
         {TestPrinter::modelRequest(), TestPrinter::firmwareRequest(), TestPrinter::dateRequest(),
          TestPrinter::statusRequest(1), TestPrinter::statusRequest(2),
          TestPrinter::statusRequest(4)})
        printer_.setReply(request, garbage);
    TcpTransport server(printer_, "127.0.5.12");
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(VEK_IniciaPorta("127.0.5.12"), 1);
    EXPECT_EQ(libraryState().lineColumns, 48);

    // 51 bytes is what a host is told to pass; the guard behind it must stay.
    struct Guarded {
        char buffer[51];
        char guard[64];
    } model{};
    std::memset(model.guard, 0x5A, sizeof model.guard);
    EXPECT_EQ(VEK_LeModelo(model.buffer), 1);
    EXPECT_EQ(ZAL_LeVersaoFirmware(model.buffer), 1);
    for (char c : model.guard) ASSERT_EQ(c, 0x5A);
    int status = VEK_Le_Status();
    EXPECT_TRUE(status == 0 || status == 5 || status == 9 || status == 24 || status == 32);
    int drawer = VEK_Le_Status_Gaveta();
    EXPECT_TRUE(drawer == 1 || drawer == 2);
}

TEST_F(FaultTest, AnUnwritableLogLeavesEveryCallWorking) {
    reload("GeraArqLog=1\n");
    // A folder where the day's log file should be: no file can be opened.
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    char name[64];
    std::snprintf(name, sizeof name, "quilvane_%02d_%02d_%04d.log", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    std::filesystem::create_directory(directory_->file(name));
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeTexto("x"), 1);
    EXPECT_EQ(VEK_ImprimeTextoTag("<b>y</b>"), 1);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasEAN13("789012345678"), 1);
    EXPECT_EQ(device.writes.size(), 5u);
}

TEST_F(FaultTest, TenMegabyteParametersAreSentWholeOrRefusedWhole) {
    reload("GeraArqLog=1\n");
    RecordingDevice& device = openRecordingDevice();
    const std::string big(10 * 1024 * 1024, 'A');
    EXPECT_EQ(VEK_ImprimeTexto(big.c_str()), 1);
    EXPECT_EQ(device.writes.back(), big);
    EXPECT_EQ(VEK_ComandoTX(big.c_str(), static_cast<int>(big.size())), 1);
    EXPECT_EQ(device.writes.back(), big);
    device.writes.clear();
    EXPECT_EQ(VEK_ImprimeTextoTag(big.c_str()), 1);
    EXPECT_EQ(device.writes.size(), big.size());
    device.writes.clear();
    for (auto print : {VEK_ImprimeCodigoBarrasCODE128, VEK_ImprimeCodigoBarrasEAN13,
                       VEK_ImprimeCodigoBarrasUPCE, VEK_ImprimeCodigoBarrasPDF417})
        EXPECT_EQ(print(big.c_str()), 0);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(1, 4, 0, 0, 0, big.c_str()), 0);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(VEK_FormataTX(big.c_str(), 0, 0, 0, 0, 0), 1);
    // Every call is in the log with its whole parameter.
    std::string log = logContents();
    EXPECT_GT(log.size(), 8 * big.size());
}

TEST_F(FaultTest, AFiftyThousandRowImageGoesOutInBands) {
    // A 1-pixel-wide grey image, black on every other row.
    const int rows = 50000;
    std::string pgm = "P5\n1 " + std::to_string(rows) + "\n255\n";
    for (int r = 0; r < rows; ++r) pgm += static_cast<char>(r % 2 ? 255 : 0);
    directory_->write("tall.pgm", pgm);
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeBitmap(directory_->file("tall.pgm").c_str()), 1);
    // Command, size and data for each 512-row band.
    const std::size_t bands = (rows + 511) / 512;
    ASSERT_EQ(device.writes.size(), 3 * bands);
    std::size_t dataRows = 0;
    for (std::size_t band = 0; band < bands; ++band) {
        const std::string& size = device.writes[3 * band + 1];
        dataRows += static_cast<unsigned char>(size[2]) | static_cast<unsigned char>(size[3]) << 8;
        EXPECT_EQ(
            device.writes[3 * band + 2].size(),
            4u * (static_cast<unsigned char>(size[2]) | static_cast<unsigned char>(size[3]) << 8));
    }
    EXPECT_EQ(dataRows, 50016u);  // the last band rounded up to 32 rows
    EXPECT_EQ(static_cast<unsigned char>(device.writes[2][0]), 0x80u);
    EXPECT_EQ(static_cast<unsigned char>(device.writes[2][4]), 0x00u);
}

}  // namespace
}  // namespace quilvane::testing
