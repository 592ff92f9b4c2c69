// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane.exe under Wine: the command-line host prints through quilvane.dll
// to a printer on a loopback TCP address, as on a Windows point of sale, and
// draws receipts to PNG files as the Linux build does.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli_printer.h"
#include "document_qr.h"
#include "receipt_output.h"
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

// --paper reaches the printing on a printer too.
TEST(CliWindowsTest, PrintsOnTheChosenPaper) {
    CliPrinter printer("127.0.21.10");
    ASSERT_TRUE(printer.listening());
    CliRun run = runProgram(QUILVANE_CLI, {"--port", printer.port(), "nfce",
                                           QUILVANE_EXAMPLES "/nfce/sale.xml", "--paper", "58"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string printed = printer.printed();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.substr(printed.size() - 3), std::string("\x1D\x56\x00", 3));
}

struct PngCase {
    const char* name;
    std::vector<std::string> arguments;  // the subcommand and its options, before FILE
    const char* xml;                     // below the examples
    std::vector<std::string> (*qrContents)(const std::string& xml);
    int dots;  // the picture's paper width
};

void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.name;
}

// The picture's width, from its header; 0 when it is no PNG file.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::memcmp(header, "\x89PNG\r\n\x1A\n", 8) != 0)
        return 0;
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

// The QR codes zbarimg reads in the picture at the Linux path png, one a
// line, run by Wine as the Linux program it is. Wine hands such a program
// no pipe and does not wait for it, so its output goes through a file that
// appears whole, by a rename, once it is done.
std::vector<std::string> readQrCodes(const std::string& png) {
    const std::string text = "Z:" + png + ".txt";
    ::DeleteFileA(text.c_str());
    runProgram("Z:\\bin\\sh", {"-c",
                               "zbarimg --quiet --raw -Sdisable -Sqrcode.enable \"$1\" "
                               ">\"$1.part\" 2>/dev/null; mv \"$1.part\" \"$1.txt\"",
                               "sh", png});
    // Far more than zbarimg takes on a loaded machine.
    for (int waited = 0;
         waited < 120000 && ::GetFileAttributesA(text.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 20)
        ::Sleep(20);
    std::ifstream in(text, std::ios::binary);
    std::vector<std::string> codes;
    for (std::string line; std::getline(in, line);) codes.push_back(line);
    return codes;
}

class CliWindowsPngTest : public ::testing::TestWithParam<PngCase> {};

// Drawn in quilvane.exe's own process, with no printer and no --port: the
// picture is the receipt, and its QR codes read back as the document's own.
TEST_P(CliWindowsPngTest, DrawsTheReceiptWhoseQrCodeReadsBack) {
    const PngCase& c = GetParam();
    ::CreateDirectoryA("Z:" QUILVANE_PNG_FOLDER, nullptr);
    const std::string png = std::string(QUILVANE_PNG_FOLDER "/") + c.name + ".png";
    ::DeleteFileA(("Z:" + png).c_str());
    const std::string xml = std::string(QUILVANE_EXAMPLES "/") + c.xml;
    // The CF-e's job and QR code image go into TEMP under names of their
    // own: a TEMP of its own, as other tests print CF-e at the same time.
    const std::string temporary = "Z:" + png + ".tmp";
    ::CreateDirectoryA(temporary.c_str(), nullptr);
    ASSERT_TRUE(::SetEnvironmentVariableA("TEMP", temporary.c_str()));
    ASSERT_TRUE(::SetEnvironmentVariableA("TMP", temporary.c_str()));
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin() + 1, xml);
    arguments.insert(arguments.end(), {"--png", "Z:" + png});
    CliRun run = runProgram(QUILVANE_CLI, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(pngWidth("Z:" + png), c.dots + 2 * vprinter::kPaperSideMargin);

    if (::GetFileAttributesA("Z:\\usr\\bin\\zbarimg") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    std::vector<std::string> qr = readQrCodes(png);
    std::vector<std::string> expected = c.qrContents(xml);
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(expected.front().empty());
    std::sort(qr.begin(), qr.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(qr, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, CliWindowsPngTest,
    ::testing::Values(
        PngCase{"NfceSale", {"nfce"}, "nfce/sale.xml", nfceQrContents, 576},
        PngCase{"NfceSummaryOn58mm",
                {"nfce", "--summary", "--paper", "58"},
                "nfce/sale.xml",
                nfceQrContents,
                384},
        PngCase{"SatSale", {"sat"}, "cfe/sale.xml", cfeQrContents, 576},
        PngCase{"SatCancellation", {"sat-cancel"}, "cfe/cancellation.xml", cfeQrContents, 576}),
    [](const auto& info) { return std::string(info.param.name); });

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
