// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host prints a confirmed CF-e SAT sale through quilvane.dll to the
// virtual printer on a loopback listener (127.0.26.200 and up), which holds
// its input while out of paper and answers the process ID request once it
// has printed everything before it.
#include <filesystem>
#include <string>

#include "dll_host.h"
#include "dll_temp_folder.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class DllConfirmWindowsTest : public DllTempFolderTest {
  protected:
    DllConfirmWindowsTest() : DllTempFolderTest("quilvane-dll-confirm-") {}
    void SetUp() override {
        DllTempFolderTest::SetUp();
        printer_.setHoldWhenStopped(true);
        printer_.setReceiveBuffer(1 << 20);
    }
    TestPrinter printer_;
};

const std::string kSale = std::string(QUILVANE_SAT_GOLDEN) + "/sale.xml";

TEST_F(DllConfirmWindowsTest, AConfirmedReceiptIsPrintedWhenItReturns1) {
    TcpTransport server(printer_, "127.0.26.200");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    EXPECT_EQ(host.invoke("VEK_DefineOpcao", "ConfirmarImpressao", "sim"), 1);
    EXPECT_EQ(host.invoke("ZAL_DefineOpcao", "StatusAutomatico", "sim"), 1);
    ASSERT_EQ(host.iniciaPorta("127.0.26.200"), 1);
    EXPECT_EQ(host.invoke("ZAL_ImprimeSAT", kSale.c_str(), 'F'), 1);
    // Returned 1: drawn and cut already, not merely sent.
    EXPECT_EQ(printer_.receiptCount(), 1u);
    EXPECT_EQ(host.invoke("ZAL_ConfirmaImpressao", 0), 1);
    EXPECT_EQ(host.fechaPorta(), 1);
}

TEST_F(DllConfirmWindowsTest, PaperOutGivesZeroThenTheRestIsConfirmed) {
    TcpTransport server(printer_, "127.0.26.201");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.26.201"), 1);
    PaperStatus out = printer_.status();
    out.paperEnd = true;
    printer_.setStatus(out);
    EXPECT_EQ(host.invoke("VEK_ImprimeSAT", kSale.c_str(), 'F'), 1);
    EXPECT_EQ(host.invoke("VEK_ConfirmaImpressao", 5000), 0);
    EXPECT_EQ(host.invoke("VEK_Le_Status"), 32);
    EXPECT_EQ(printer_.receiptCount(), 0u);
    out.paperEnd = false;
    printer_.setStatus(out);
    EXPECT_EQ(host.invoke("VEK_ConfirmaImpressao", 5000), 1);
    EXPECT_EQ(printer_.receiptCount(), 1u);
    EXPECT_EQ(host.fechaPorta(), 1);
}

}  // namespace
}  // namespace quilvane::testing
