// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues through CUPS for real: a private cupsd of the test's own
// (its configuration, spool and Unix socket in a folder of its own, reached
// through CUPS_SERVER) with raw queues whose devices are virtual printers
// (socket://127.0.7.10:9100, and 127.0.11.10 to .14 for a queue each); and
// print servers that never answer, on 127.0.11.1 and .2, port 631.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "device/device_printer_queue.h"
#include "library_fixture.h"
#include "private_cups_linux.h"
#include "quilvane.h"
#include "silent_listener.h"
#include "test_printer.h"
#include "unanswering_listener_posix.h"

extern char** environ;

namespace quilvane::testing {
namespace {

constexpr const char* kQueue = "quilvane-receipts";
constexpr const char* kPrinterAddress = "127.0.7.10";

class PrinterQueueCupsLinuxTest : public LibraryTest {
  protected:
    static void SetUpTestSuite() {
        if (::access("/usr/sbin/cupsd", X_OK) == 0)
            cups_ =
                new PrivateCups({{kQueue, std::string("socket://") + kPrinterAddress + ":9100"}});
    }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_NE(cups_, nullptr) << "cupsd is missing (Debian's cups package)";
        ASSERT_TRUE(cups_->ready()) << cups_->errorLog();
    }
    // What the printer received once CUPS has printed every job of the
    // queue, which were `jobs` (one connection each).
    std::string receivedAfterJobs(TcpTransport& server, int jobs,
                                  const std::string& queue = kQueue) {
        EXPECT_TRUE(queueIdle(queue)) << cups_->errorLog();
        EXPECT_EQ(server.connections(), jobs) << cups_->errorLog();
        server.waitForDisconnect(10000);
        return printer_.received();
    }
    // Whether the queue has no job left to print, waiting up to 30 s.
    static bool queueIdle(const std::string& queue) {
        for (int tries = 0; tries < 600; ++tries) {
            if (commandOutput("lpstat -o " + queue).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static std::string commandOutput(const std::string& command) {
        std::string output;
        if (std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
            ::pclose(pipe);
        }
        return output;
    }
    // Opens a queue of the test's own, its printer at the address.
    void openQueue(const std::string& queue, const std::string& address) {
        ASSERT_TRUE(PrivateCups::addQueue(queue, address)) << cups_->errorLog();
        ASSERT_EQ(VEK_IniciaPorta(("RAW:" + queue).c_str()), 1);
    }
    DevicePrinterQueue& currentQueue() {
        return dynamic_cast<DevicePrinterQueue&>(*libraryState().currentDevice);
    }
    static PrivateCups* cups_;
    TestPrinter printer_;
};
PrivateCups* PrinterQueueCupsLinuxTest::cups_ = nullptr;

// The bytes a call sends, from a recording device.
std::string bytesOf(const std::function<int()>& call) {
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice& recording = *device;
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    EXPECT_EQ(call(), 1);
    return recording.allBytes();
}

TEST_F(PrinterQueueCupsLinuxTest, AReceiptArrivesWholeAsOneJob) {
    const std::string sale = std::string(QUILVANE_SAT_GOLDEN) + "/sale.xml";
    auto receipt = [&] { return VEK_ImprimeSAT(sale.c_str(), 'F'); };
    const std::string expected = bytesOf(receipt);
    ASSERT_GT(expected.size(), 1000u);

    TcpTransport server(printer_, kPrinterAddress);
    ASSERT_TRUE(server.listening()) << server.error();
    std::string port = std::string("RAW:") + kQueue;
    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);
    auto* queue = dynamic_cast<DevicePrinterQueue*>(libraryState().currentDevice.get());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(libraryState().lineColumns, 48);  // nothing asked, nothing sent
    EXPECT_EQ(server.connections(), 0);

    ASSERT_EQ(receipt(), 1);
    EXPECT_EQ(queue->pendingBytes(), 0u);  // handed on when the call returned
    EXPECT_EQ(receivedAfterJobs(server, 1), expected);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));

    // The next receipt is the next job.
    ASSERT_EQ(VEK_ImprimeTextoTag("<b>second</b> job<gui></gui>"), 1);
    std::string both = receivedAfterJobs(server, 2);
    EXPECT_EQ(both.substr(0, expected.size()), expected);
    EXPECT_NE(both.find("second"), std::string::npos);
    VEK_FechaPorta();
}

// Two terminals print to one queue at once, line by line, as the calls of
// two hosts interleave: each receipt is one job, whole. The first carries a
// raster band and QR code data that hold the bytes of cuts.
TEST_F(PrinterQueueCupsLinuxTest, TwoTerminalsPrintTwoWholeJobs) {
    const std::string raster("\x1D\x76\x30\x00\x02\x00\x02\x00\x1D\x56\x1B\x69", 12);
    auto receiptA = [&](DevicePrinterQueue* terminalB) {
        for (int line = 0; line < 5; ++line) {
            EXPECT_EQ(VEK_ImprimeTexto(("A line " + std::to_string(line) + "\n").c_str()), 1);
            if (!terminalB) continue;
            std::string text = "B line " + std::to_string(line) + "\n";
            EXPECT_EQ(terminalB->write(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size())),
                      0);
            EXPECT_EQ(terminalB->callEnded(), 0);
        }
        EXPECT_EQ(VEK_ComandoTX(raster.data(), static_cast<int>(raster.size())), 1);
        EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(1, 4, 0, 0, 0, "qr \x1D\x56\x01 data"), 1);
        EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
    };
    const std::string expectedA = bytesOf([&] {
        receiptA(nullptr);
        return 1;
    });
    const std::string cut("\x1D\x56\x00", 3);
    const std::string expectedB = "B line 0\nB line 1\nB line 2\nB line 3\nB line 4\n" + cut;

    TcpTransport server(printer_, "127.0.11.10");
    ASSERT_TRUE(server.listening()) << server.error();
    openQueue("quilvane-two-terminals", "127.0.11.10");
    DevicePrinterQueue terminalB;
    ASSERT_EQ(terminalB.open("quilvane-two-terminals"), 0);
    receiptA(&terminalB);
    ASSERT_EQ(terminalB.write(reinterpret_cast<const unsigned char*>(cut.data()), 3), 0);
    EXPECT_EQ(terminalB.callEnded(), 0);
    EXPECT_EQ(receivedAfterJobs(server, 2, "quilvane-two-terminals"), expectedA + expectedB);
    VEK_FechaPorta();
}

// A job ends at a cut the host sends itself, at the cut of a turned-off
// cutter, at a drawer pulse and at the close: never sooner, and nothing
// gathered is lost.
TEST_F(PrinterQueueCupsLinuxTest, AJobEndsAtEachCutDrawerPulseAndTheClose) {
    TcpTransport server(printer_, "127.0.11.11");
    ASSERT_TRUE(server.listening()) << server.error();
    openQueue("quilvane-job-ends", "127.0.11.11");
    ASSERT_EQ(VEK_ImprimeTexto("one\n"), 1);
    EXPECT_EQ(currentQueue().pendingBytes(), 4u);  // gathered, not yet a job
    ASSERT_EQ(VEK_ComandoTX("\x1Bm", 2), 1);
    EXPECT_EQ(currentQueue().pendingBytes(), 0u);
    ASSERT_EQ(VEK_ImprimeTexto("two\n"), 1);
    ASSERT_EQ(VEK_ConfigurarGuilhotina(0, 0), 1);
    ASSERT_EQ(VEK_AcionaGuilhotina(1), 1);  // nothing to cut with, the receipt ends
    EXPECT_EQ(currentQueue().pendingBytes(), 0u);
    ASSERT_EQ(VEK_AcionaGaveta(), 1);
    ASSERT_EQ(VEK_ImprimeTexto("three\n"), 1);
    EXPECT_EQ(currentQueue().pendingBytes(), 6u);
    EXPECT_EQ(VEK_FechaPorta(), 1);
    const std::string drawer("\x10\x14\x01\x00\x08", 5);
    EXPECT_EQ(receivedAfterJobs(server, 4, "quilvane-job-ends"),
              "one\n\x1Bm"
              "two\n" +
                  drawer + "three\n");
}

// What a host leaves without a cut or a close goes out when the library
// unloads.
TEST_F(PrinterQueueCupsLinuxTest, WhatIsGatheredGoesOutAtUnload) {
    TcpTransport server(printer_, "127.0.11.12");
    ASSERT_TRUE(server.listening()) << server.error();
    openQueue("quilvane-unload", "127.0.11.12");
    ASSERT_EQ(VEK_ImprimeTexto("left without a cut\n"), 1);
    reload(nullptr);
    EXPECT_EQ(receivedAfterJobs(server, 1, "quilvane-unload"), "left without a cut\n");
}

// The queue learns a job is refused when it ends: the call that ended it
// returns 0, the close included.
TEST_F(PrinterQueueCupsLinuxTest, ARefusedJobFailsTheCallThatEndedIt) {
    openQueue("quilvane-refusing", "127.0.11.13");
    ASSERT_EQ(std::system("cupsreject quilvane-refusing"), 0);
    EXPECT_EQ(VEK_ImprimeTexto("gathered\n"), 1);
    {
        StdoutCapture out;
        EXPECT_EQ(VEK_AcionaGuilhotina(1), 0);
        EXPECT_EQ(out.text(), "unable to print to printer queue quilvane-refusing\n");
    }
    EXPECT_EQ(currentQueue().pendingBytes(), 0u);
    EXPECT_EQ(VEK_ImprimeTexto("tail\n"), 1);
    StdoutCapture out;
    EXPECT_EQ(VEK_FechaPorta(), 0);
    EXPECT_EQ(out.text(), "unable to print to printer queue quilvane-refusing\n");
    EXPECT_EQ(VEK_FechaPorta(), 1);  // nothing left to refuse
}

// A server that stops answering between the open and the end of a job
// fails the job within TempoConexao.
TEST_F(PrinterQueueCupsLinuxTest, AJobToAServerThatStoppedAnsweringFailsInTime) {
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "1000"), 1);
    openQueue("quilvane-stalled", "127.0.11.14");
    ASSERT_EQ(VEK_ImprimeTexto("never printed\n"), 1);
    cups_->pause();
    StdoutCapture out;
    auto start = std::chrono::steady_clock::now();
    int cut = VEK_AcionaGuilhotina(1);
    auto took = std::chrono::steady_clock::now() - start;
    cups_->resume();
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(out.text(), "unable to print to printer queue quilvane-stalled\n");
    EXPECT_LT(took, std::chrono::seconds(20));  // not the minutes libcups waits by itself
}

TEST_F(PrinterQueueCupsLinuxTest, AnUnknownQueueFailsTheOpen) {
    StdoutCapture out;
    EXPECT_EQ(VEK_IniciaPorta("RAW:quilvane-no-such-queue"), 0);
    EXPECT_EQ(out.text(), "unable to open printer queue quilvane-no-such-queue\n");
}

// Print servers that never answer, without a cupsd: the open fails within
// TempoConexao, or within the default wait when it is 0.
struct SilentServerCase {
    const char* name;
    const char* address;
    bool acceptsConnections;
    const char* tempoConexao;
    const char* message;
};

class PrinterQueueSilentServerTest : public LibraryTest,
                                     public ::testing::WithParamInterface<SilentServerCase> {};

TEST_P(PrinterQueueSilentServerTest, TheOpenFailsInTime) {
    const SilentServerCase& server = GetParam();
    std::unique_ptr<UnansweringListener> silent;
    std::unique_ptr<SilentListener> full;
    if (server.acceptsConnections) {
        silent = std::make_unique<UnansweringListener>(server.address, 631);
        ASSERT_TRUE(silent->ready());
    } else {
        full = std::make_unique<SilentListener>(server.address, 631);
        ASSERT_TRUE(full->ready());
    }
    ::setenv("CUPS_SERVER", (std::string(server.address) + ":631").c_str(), 1);
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", server.tempoConexao), 1);
    // A thread of its own reads CUPS_SERVER afresh: libcups keeps the server
    // it found for each thread.
    int opened = -1;
    std::string output;
    auto start = std::chrono::steady_clock::now();
    std::thread host([&] {
        StdoutCapture out;
        opened = VEK_IniciaPorta("RAW:caixa");
        output = out.text();
    });
    host.join();
    auto took = std::chrono::steady_clock::now() - start;
    ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(output, server.message);
    EXPECT_LT(took, std::chrono::seconds(45));  // libcups alone waited 90 s and more
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PrinterQueueSilentServerTest,
    ::testing::Values(
        SilentServerCase{"AcceptsAndNeverAnswers", "127.0.11.1", true, "0",
                         "unable to open printer queue caixa: no print server answered within "
                         "10000 ms\n"},
        SilentServerCase{"NeverAccepts", "127.0.11.2", false, "1000",
                         "unable to open printer queue caixa: no print server answered within "
                         "1000 ms\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
