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

// The Windows build has no drawing of the virtual printer: --png is refused
// before anything is done, with the reason, while --paper still reaches the
// printing.
TEST(CliWindowsTest, RefusesToDrawButPrintsOnTheChosenPaper) {
    CliRun drawn = runProgram(QUILVANE_CLI, {"nfce", QUILVANE_EXAMPLES "/nfce/sale.xml", "--png",
                                             "quilvane-refused.png"});
    EXPECT_EQ(drawn.status, 1);
    EXPECT_NE(drawn.err.find("--png draws the receipt with the virtual printer"), std::string::npos)
        << drawn.err;
    EXPECT_EQ(::GetFileAttributesA("quilvane-refused.png"), INVALID_FILE_ATTRIBUTES);

    CliPrinter printer("127.0.21.10");
    ASSERT_TRUE(printer.listening());
    CliRun run = runProgram(QUILVANE_CLI, {"--port", printer.port(), "nfce",
                                           QUILVANE_EXAMPLES "/nfce/sale.xml", "--paper", "58"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string printed = printer.printed();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.substr(printed.size() - 3), std::string("\x1D\x56\x00", 3));
}

// The whole chain is checked first: a refused barcode leaves nothing on the
// paper, and the next run's bytes are all the printer ever got.
TEST(CliWindowsTest, AChainWithARefusedBarcodeSendsNothing) {
    CliPrinter printer("127.0.14.10");
    ASSERT_TRUE(printer.listening());
    CliRun refused = runProgram(
        QUILVANE_CLI, {"--port", printer.port(), "text", "A", "barcode", "itf", "12345", "cut"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("quilvane barcode: the data was refused: itf takes an even number "
                               "of digits"),
              std::string::npos)
        << refused.err;
    CliRun after = runProgram(QUILVANE_CLI, {"--port", printer.port(), "text", "after"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(printer.printed(), "after\n");
}

TEST(CliWindowsTest, AModelRequestThatGetsNoAnswerFails) {
    CliPrinter printer("127.0.14.11");
    ASSERT_TRUE(printer.listening());
    printer.setState(PrinterState::Mute);
    CliRun run = runProgram(QUILVANE_CLI, {"--port", printer.port(), "model"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("quilvane model: VEK_LeModelo got no answer from the printer"),
              std::string::npos)
        << run.err;
}

// Standard input in binary mode, bounded, and no zero byte in a text: both
// refused before the port opens, so no printer is needed.
TEST(CliWindowsTest, StandardInputIsBoundedAndHoldsNoZeroByte) {
    char folder[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, folder), 0u);
    std::string zero = std::string(folder) + "quilvane-cli-zero.bin";
    std::string large = std::string(folder) + "quilvane-cli-large.bin";
    HANDLE file = ::CreateFileA(zero.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "abc\0def", 7, &written, nullptr);
    ::CloseHandle(file);
    // 64 MiB and one byte, of zeros.
    file = ::CreateFileA(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 64LL * 1024 * 1024 + 1;
    ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);

    CliRun zeroByte = runProgram(QUILVANE_CLI, {"--port", "127.0.14.12", "text", "-"}, zero);
    EXPECT_EQ(zeroByte.status, 1);
    EXPECT_NE(zeroByte.err.find("quilvane text: standard input holds a zero byte (at byte 4)"),
              std::string::npos)
        << zeroByte.err;
    CliRun tooLarge = runProgram(QUILVANE_CLI, {"--port", "127.0.14.12", "text", "-"}, large);
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_NE(tooLarge.err.find("quilvane text: standard input holds more than 64 MiB"),
              std::string::npos)
        << tooLarge.err;
    ::DeleteFileA(zero.c_str());
    ::DeleteFileA(large.c_str());
}

// The library's diagnostics are kept apart by the host, which names the
// cause of a failed open from them without --verbose.
TEST(CliWindowsTest, AHostNameThatDoesNotResolveIsNamed) {
    CliRun run = runProgram(QUILVANE_CLI, {"--port", "printer.invalid:9101", "text", "x"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("could not open the network printer at printer.invalid (TCP port "
                           "9101): the host name printer.invalid"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace quilvane::testing
