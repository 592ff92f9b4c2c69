// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host prints through quilvane.dll on a COM port. Under Wine the
// port is a link to a pseudo-terminal whose other side is the (Linux)
// virtual printer, started by the test fixture as the wide model, which
// appends what it receives to a file.
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dll_host.h"
#include "file_text.h"

namespace quilvane::testing {
namespace {

std::string received() {
    return readFile(QUILVANE_COM_RECORD);
}

bool waitForReceived(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
        if (received().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DllComHostWindowsTest, OpensIdentifiesAndPrintsThroughTheComPort) {
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta(QUILVANE_COM_PORT), 1);
    char model[64] = {};
    EXPECT_EQ(host.zalLeModelo(model), 1);
    EXPECT_STREQ(model, "Halvo-90");
    char version[64] = {};
    EXPECT_EQ(host.leVersaoFirmware(version), 1);
    EXPECT_STREQ(version, "1.0AQ");
    EXPECT_EQ(host.imprimeTexto("via COM\n"), 1);
    EXPECT_TRUE(waitForReceived("via COM\n"));
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_EQ(host.imprimeTexto("closed"), 0);
    std::string bytes = received();
    EXPECT_NE(bytes.find("\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44"), std::string::npos);
}

// The printer answers online, cover closed, paper present, drawer sensor set.
TEST(DllComHostWindowsTest, ReadsPrinterAndDrawerStatus) {
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta(QUILVANE_COM_PORT), 1);
    EXPECT_EQ(host.invoke("VEK_Le_Status"), 24);
    EXPECT_EQ(host.invoke("ZAL_Le_Status_Gaveta"), 1);
    EXPECT_EQ(host.invoke("VEK_ModoGaveta", 1), 1);
    EXPECT_EQ(host.invoke("VEK_Le_Status_Gaveta"), 2);
    EXPECT_EQ(host.fechaPorta(), 1);
}

}  // namespace
}  // namespace quilvane::testing
