// SPDX-License-Identifier: LGPL-2.1-or-later
// Proof of printing against the virtual printer over loopback TCP
// (127.0.25.150 and up) and a pseudo-terminal, holding its input while
// stopped as a real printer does: the same fault rows as on the scripted
// printer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "library_fixture.h"
#include "quilvane.h"
#include "receipt_support.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kSale = QUILVANE_CFE_EXAMPLES "/sale.xml";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ConfirmVirtualPrinterTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        temp_ = std::make_unique<ScopedEnvironment>("TEMP", directory_->path());
        printer_.setHoldWhenStopped(true);
        // Room for a whole receipt while held, so that the host's writes
        // never wait for the paper.
        printer_.setReceiveBuffer(1 << 20);
    }
    void TearDown() override {
        VEK_FechaPorta();
        server_.reset();
        temp_.reset();
        LibraryTest::TearDown();
    }
    void open(const std::string& address) {
        server_ = std::make_unique<TcpTransport>(printer_, address);
        ASSERT_TRUE(server_->listening());
        ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
        ASSERT_EQ(VEK_IniciaPorta(address.c_str()), 1);
    }
    PaperStatus with(bool PaperStatus::*sensor, bool on = true) {
        PaperStatus status = printer_.status();
        status.*sensor = on;
        return status;
    }

    TestPrinter printer_;
    std::unique_ptr<TcpTransport> server_;
    std::unique_ptr<ScopedEnvironment> temp_;
};

TEST_F(ConfirmVirtualPrinterTest, AHealthyReceiptIsConfirmed) {
    ASSERT_EQ(VEK_DefineOpcao("ConfirmarImpressao", "sim"), 1);
    open("127.0.25.150");
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    // Confirmed means drawn: the receipt is cut already.
    EXPECT_EQ(printer_.receiptCount(), 1u);
}

TEST_F(ConfirmVirtualPrinterTest, PaperOutOrCoverOpenBeforeTheReceiptSendsNothing) {
    ASSERT_EQ(VEK_DefineOpcao("ConfirmarImpressao", "sim"), 1);
    open("127.0.25.151");
    for (bool PaperStatus::*sensor : {&PaperStatus::paperEnd, &PaperStatus::coverOpen}) {
        printer_.setStatus(with(sensor));
        std::size_t before = printer_.received().size();
        StdoutCapture out;
        EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
        EXPECT_TRUE(contains(out.text(), sensor == &PaperStatus::paperEnd
                                             ? "Impressao nao confirmada: paper out\n"
                                             : "Impressao nao confirmada: cover open\n"));
        // Only the real-time status requests went out.
        std::string sent = printer_.received().substr(before);
        EXPECT_EQ(sent, TestPrinter::statusRequest(2) + TestPrinter::statusRequest(4) +
                            TestPrinter::statusRequest(1));
        printer_.setStatus(with(sensor, false));
    }
    EXPECT_EQ(printer_.receiptCount(), 0u);
}

// The paper runs out with the receipt in the printer: the confirmation
// fails at once; once the paper is back the held rest prints and the next
// confirmation succeeds, past the late reply to the first one (a stale id).
TEST_F(ConfirmVirtualPrinterTest, PaperOutWithTheReceiptHeldThenConfirmedOnce) {
    open("127.0.25.152");
    ASSERT_EQ(VEK_ImprimeTexto("antes do papel acabar\n"), 1);
    ASSERT_EQ(VEK_ConfirmaImpressao(5000), 1);
    printer_.setStatus(with(&PaperStatus::paperEnd));
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    {
        StdoutCapture out;
        Clock::time_point start = Clock::now();
        EXPECT_EQ(VEK_ConfirmaImpressao(8000), 0);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 6.0);
        EXPECT_TRUE(contains(out.text(), "Impressao nao confirmada: paper out\n"));
    }
    EXPECT_TRUE(printer_.holding());
    EXPECT_EQ(printer_.receiptCount(), 0u);
    printer_.setStatus(with(&PaperStatus::paperEnd, false));
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_EQ(printer_.heldBytes(), 0u);
    EXPECT_EQ(printer_.receiptCount(), 1u);
}

TEST_F(ConfirmVirtualPrinterTest, APrinterWithoutTheProcessIdFallsBack) {
    printer_.setAnswersProcessId(false);
    ASSERT_EQ(VEK_DefineOpcao("ConfirmarImpressao", "sim"), 1);
    open("127.0.25.153");
    StdoutCapture out;
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(out.text(), "confirmacao pelo GS r 1"));
    EXPECT_EQ(printer_.receiptCount(), 1u);
}

TEST_F(ConfirmVirtualPrinterTest, ASilentPrinterGivesZeroWithinItsLimit) {
    printer_.setAnswersProcessId(false);
    printer_.setReply(std::string("\x1D\x72\x01", 3), "");
    open("127.0.25.154");
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ConfirmaImpressao(1200), 0);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(took, 1.1);
    EXPECT_LT(took, 6.0);
}

// GS a on: its packets at the open, and at each change, never taken for the
// identification or the status; the cover opened and closed between calls
// fails the next confirmation.
TEST_F(ConfirmVirtualPrinterTest, AutomaticStatusPacketsAmongTheReplies) {
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "sim"), 1);
    open("127.0.25.155");
    ASSERT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_NE(printer_.automaticStatusMask(), 0);
    printer_.setStatus(with(&PaperStatus::drawerHigh, false));
    printer_.setStatus(with(&PaperStatus::drawerHigh, true));
    char model[64] = {};
    EXPECT_EQ(VEK_LeModelo(model), 1);
    EXPECT_STREQ(model, "_GP-80300");
    printer_.setStatus(with(&PaperStatus::paperNearEnd));
    EXPECT_EQ(VEK_Le_Status(), 5);
    printer_.setStatus(with(&PaperStatus::paperNearEnd, false));
    EXPECT_EQ(VEK_Le_Status(), 24);
    printer_.setStatus(with(&PaperStatus::coverOpen));
    printer_.setStatus(with(&PaperStatus::coverOpen, false));
    StdoutCapture out;
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 0);
    EXPECT_TRUE(contains(out.text(), "Impressao nao confirmada: cover open\n")) << out.text();
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_TRUE(libraryState().automaticStatusPackets.seen);
}

#ifndef _WIN32
// The same over a serial port (a pseudo-terminal): a receipt confirmed, then
// one held for lack of paper, confirmed once the paper is back.
TEST_F(ConfirmVirtualPrinterTest, OverASerialPort) {
    PtyTransport pty(printer_, directory_->file("ttyCONFIRM"));
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "sim"), 1);
    ASSERT_EQ(VEK_IniciaPorta(pty.portName().c_str()), 1);
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_EQ(printer_.receiptCount(), 1u);
    printer_.setStatus(with(&PaperStatus::paperEnd));
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 0);
    printer_.setStatus(with(&PaperStatus::paperEnd, false));
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_EQ(printer_.receiptCount(), 2u);
    VEK_FechaPorta();
}
#endif

}  // namespace
}  // namespace quilvane::testing
