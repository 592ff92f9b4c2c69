// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host prints the example NFC-e documents through quilvane.dll to
// the virtual printer on a loopback listener: the printer receives the kept
// command stream of each, then the mode reset and the cut, and a refused
// file sends nothing.
#include <fstream>
#include <sstream>
#include <string>

#include "dll_host.h"
#include "file_text.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

TEST(DllNfceWindowsTest, PrintsTheExamplesAndRefusesWhatIsNoNfce) {
    const std::string examples = QUILVANE_NFCE_EXAMPLES;
    const std::string golden = QUILVANE_NFCE_GOLDEN;
    // A 48-column model, the width of the kept command streams.
    TestPrinter printer("GP-5890");
    TcpTransport server(printer, "127.0.0.82");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.0.82"), 1);
    const std::size_t identification = 9;
    ASSERT_TRUE(printer.waitForBytes(identification, 5000));

    auto vek = host.function<int(__stdcall*)(const char*, int)>("VEK_ImprimeNFCe");
    auto zal = host.function<int(__stdcall*)(const char*, int)>("ZAL_ImprimeNFCe");
    ASSERT_NE(vek, nullptr);
    ASSERT_NE(zal, nullptr);
    const std::string ending =
        std::string("\x1B\x21\x00", 3) + std::string("\r\n\r\n\r\n\r\n\x1D\x56\x00", 11);

    struct Job {
        const char* document;
        int type;
        const char* kept;
        bool twin;
    };
    const Job jobs[] = {{"sale.xml", 'F', "sale.bin", false},
                        {"sale.xml", 's', "sale-summary.bin", true},
                        {"contingency.xml", 'F', "contingency.bin", true},
                        {"homologation.xml", 'F', "homologation.bin", false}};
    std::string expected;
    for (const Job& job : jobs) {
        std::string path = examples + "/" + job.document;
        ASSERT_EQ((job.twin ? zal : vek)(path.c_str(), job.type), 1) << job.document;
        std::string kept = readFile(golden + "/" + job.kept);
        ASSERT_FALSE(kept.empty()) << job.kept;
        expected += kept + ending;
        ASSERT_TRUE(printer.waitForBytes(identification + expected.size(), 10000)) << job.kept;
    }
    EXPECT_TRUE(printer.received().substr(identification) == expected);

    // A CF-e, and no file at all: nothing more goes out.
    std::string cfe = std::string(QUILVANE_SAT_GOLDEN) + "/sale.xml";
    EXPECT_EQ(vek(cfe.c_str(), 'F'), 0);
    EXPECT_EQ(zal((examples + "/none.xml").c_str(), 'F'), 0);
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_EQ(printer.received().size(), identification + expected.size());
}

}  // namespace
}  // namespace quilvane::testing
