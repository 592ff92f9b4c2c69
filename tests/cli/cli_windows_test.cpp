// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane.exe under Wine: the command-line host prints through quilvane.dll
// to a printer on a loopback TCP address, as on a Windows point of sale.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "cli_printer.h"
#include "run_cli_windows.h"

namespace quilvane::testing {
namespace {

TEST(CliWindowsTest, PrintsTextThroughTheDll) {
    CliPrinter printer("127.0.6.230");
    ASSERT_TRUE(printer.listening());
    CliRun run = runProgram(QUILVANE_CLI,
                            {"--port", printer.port(), "text", "Hello via quilvane.exe", "cut"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(printer.printed(),
              "Hello via quilvane.exe\n\r\n\r\n\r\n\r\n\x1D\x56" + std::string(1, '\0'));
}

TEST(CliWindowsTest, ReadsTheStatusAndTheModel) {
    CliPrinter printer("127.0.6.231");
    ASSERT_TRUE(printer.listening());
    CliRun run =
        runProgram(QUILVANE_CLI, {"--port", printer.port(), "--family", "ZAL", "model", "status"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Standard output in text mode ends lines with CR LF.
    EXPECT_EQ(run.out, "Halvo-90\r\nready (24)\r\n");
}

TEST(CliWindowsTest, APortThatDoesNotOpenGivesStatus1AndAUsageErrorStatus2) {
    CliRun missing = runProgram(QUILVANE_CLI, {"--port", "127.0.6.252", "text", "x"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("could not open the network printer at 127.0.6.252"),
              std::string::npos)
        << missing.err;
    CliRun usage = runProgram(QUILVANE_CLI, {"--port", "127.0.6.252", "barcode", "ean14", "1"});
    EXPECT_EQ(usage.status, 2);
}

TEST(CliWindowsTest, PrintsTheSaleExample) {
    CliPrinter printer("127.0.6.232");
    ASSERT_TRUE(printer.listening());
    CliRun run = runProgram(QUILVANE_CLI,
                            {"--port", printer.port(), "sat", QUILVANE_EXAMPLES "/cfe/sale.xml"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string printed = printer.printed();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_NE(printed.find("TOTAL R$"), std::string::npos);
    EXPECT_NE(printed.find("\x1D\x76\x30\x00"), std::string::npos);  // the QR code's raster
    EXPECT_EQ(printed.substr(printed.size() - 3), std::string("\x1D\x56\x00", 3));
}

}  // namespace
}  // namespace quilvane::testing
