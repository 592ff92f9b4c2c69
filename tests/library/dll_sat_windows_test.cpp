// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host prints a CF-e SAT sale and its cancellation through
// quilvane.dll to the virtual printer on a loopback listener, with TEMP in
// the test's folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dll_host.h"
#include "dll_temp_folder.h"
#include "file_text.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class DllSatWindowsTest : public DllTempFolderTest {
  protected:
    DllSatWindowsTest() : DllTempFolderTest("quilvane-dll-sat-") {}
};

TEST_F(DllSatWindowsTest, PrintsASaleAndItsCancellation) {
    const std::string golden = QUILVANE_SAT_GOLDEN;
    const std::string sale = golden + "/sale.xml";
    const std::string cancellation = golden + "/cancellation.xml";
    // A 48-column model, the width of the kept command files.
    TestPrinter printer("GP-5890");
    TcpTransport server(printer, "127.0.0.81");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.0.81"), 1);
    const std::size_t identification = 9;
    ASSERT_TRUE(printer.waitForBytes(identification, 5000));

    auto imprimeSat = host.function<int(__stdcall*)(const char*, int)>("ZAL_ImprimeSAT");
    auto cancelamento = host.function<int(__stdcall*)(const char*, const char*, const char*)>(
        "VEK_ImprimeSAT_Cancelamento");
    ASSERT_NE(imprimeSat, nullptr);
    ASSERT_NE(cancelamento, nullptr);

    const std::string commandFile = (folder_ / "impressao_danfe_sat.bin").string();
    const std::string modeReset("\x1B\x21\x00", 3);
    const std::string cut("\r\n\r\n\r\n\r\n\x1D\x56\x00", 11);

    ASSERT_EQ(imprimeSat(sale.c_str(), 'F'), 1);
    std::string saleFile = readFile(commandFile);
    ASSERT_FALSE(saleFile.empty());
    EXPECT_TRUE(saleFile == readFile(golden + "/sale.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "qrCodeSAT.bmp"));
    std::string afterSale = saleFile + modeReset + cut;
    ASSERT_TRUE(printer.waitForBytes(identification + afterSale.size(), 10000));
    EXPECT_TRUE(printer.received().substr(identification) == afterSale);

    ASSERT_EQ(cancelamento(cancellation.c_str(), "", ""), 1);
    std::string cancellationFile = readFile(commandFile);
    EXPECT_TRUE(cancellationFile == readFile(golden + "/cancellation.bin"));
    std::string all = afterSale + cancellationFile + modeReset + cut;
    ASSERT_TRUE(printer.waitForBytes(identification + all.size(), 10000));
    EXPECT_TRUE(printer.received().substr(identification) == all);
    EXPECT_EQ(host.fechaPorta(), 1);
}

}  // namespace
}  // namespace quilvane::testing
