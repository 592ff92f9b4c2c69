// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane sat, sat-cancel and nfce with --png: the receipt drawn by the
// virtual printer's own drawing, in the host's process and with no printer
// (no --port, nothing listening), its QR code reading back as the document's
// own; and the failures said, with their exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture_linux.h"
#include "document_qr.h"
#include "receipt_output.h"
#include "vprinter_support.h"

namespace quilvane::testing {
namespace {

using vprinter::testing::decodePng;
using vprinter::testing::haveZbarimg;
using vprinter::testing::readSymbols;

const std::string kExamples = QUILVANE_EXAMPLES;
const std::string kGolden = QUILVANE_SAT_FIXTURES;

struct PngCase {
    const char* name;
    std::vector<std::string> arguments;  // before --png
    std::vector<std::string> (*qrContents)(const std::string& xml);
    std::string xml;
    int dots;  // the picture's paper width
};

void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.name;
}

class CliPngTest : public CliLinuxTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(CliPngTest, DrawsTheReceiptWhoseQrCodeReadsBack) {
    const PngCase& c = GetParam();
    const std::filesystem::path png = directory_ / "receipt.png";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin() + 1, c.xml);
    arguments.insert(arguments.end(), {"--png", png.string()});
    // The private file of the library's bytes leaves nothing in TMPDIR
    // (TEMP is the library's own, for the CF-e's job and QR code image).
    const std::filesystem::path temporary = directory_ / "tmp";
    std::filesystem::create_directory(temporary);
    CliRun result = run(arguments, {"TMPDIR=" + temporary.string(), "TEMP=" + directory_.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    for (const auto& left : std::filesystem::directory_iterator(temporary))
        ADD_FAILURE() << "left in TMPDIR: " << left.path();

    vprinter::testing::GreyImage image = decodePng(png.string());
    EXPECT_EQ(image.width, c.dots + 2 * vprinter::kPaperSideMargin);
    EXPECT_GT(image.height, 1000);
    if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    // Every QR code of the document, each read exactly once.
    std::vector<std::string> qr = readSymbols(png.string(), "qrcode");
    std::vector<std::string> expected = c.qrContents(c.xml);
    ASSERT_FALSE(expected.front().empty());
    std::sort(qr.begin(), qr.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(qr, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, CliPngTest,
    ::testing::Values(
        PngCase{"NfceSale", {"nfce"}, nfceQrContents, kExamples + "/nfce/sale.xml", 576},
        PngCase{"NfceSaleOn58mm",
                {"nfce", "--paper", "58"},
                nfceQrContents,
                kExamples + "/nfce/sale.xml",
                384},
        PngCase{"NfceContingencySummary",
                {"nfce", "--summary"},
                nfceQrContents,
                kExamples + "/nfce/contingency.xml",
                576},
        PngCase{"NfceTaxReformOn80mm",
                {"nfce", "--paper", "80"},
                nfceQrContents,
                kExamples + "/nfce/ibscbs.xml",
                576},
        PngCase{"SatSale", {"sat"}, cfeQrContents, kExamples + "/cfe/sale.xml", 576},
        PngCase{"SatGoldenSaleOn58mm",
                {"sat", "--paper", "58"},
                cfeQrContents,
                kGolden + "/sale.xml",
                384},
        PngCase{"SatCancellation",
                {"sat-cancel"},
                cfeQrContents,
                kExamples + "/cfe/cancellation.xml",
                576},
        PngCase{"SatGoldenCancellation",
                {"sat-cancel", "--test-document"},
                cfeQrContents,
                kGolden + "/cancellation.xml",
                576}),
    [](const auto& info) { return std::string(info.param.name); });

// --paper sets the library's LarguraPapel, as the call log shows.
TEST_F(CliLinuxTest, PaperSetsTheLibrarysPaperWidth) {
    const std::filesystem::path png = directory_ / "receipt.png";
    CliRun result = run({"log", "on", "nfce", kExamples + "/nfce/sale.xml", "--paper", "58",
                         "--png", png.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
        if (entry.path().extension() == ".log") log += readFile(entry.path());
    EXPECT_NE(log.find("LarguraPapel"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(png));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;  // "OUT" stands for a file of the test's folder
    int status;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CliPngFailureTest : public CliLinuxTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliPngFailureTest, SaysWhyAndWritesNoPicture) {
    const FailureCase& c = GetParam();
    const std::filesystem::path png = directory_ / "receipt.png";
    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments)
        arguments.push_back(word == "OUT" ? png.string() : word);
    CliRun result = run(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CliPngFailureTest,
    ::testing::Values(
        // A CF-e is no NFC-e: the library refuses it, nothing is drawn.
        FailureCase{"NotAnNfce",
                    {"nfce", kExamples + "/cfe/sale.xml", "--png", "OUT"},
                    1,
                    "VEK_ImprimeNFCe returned 0"},
        FailureCase{"NotACfe",
                    {"sat", kExamples + "/nfce/sale.xml", "--png", "OUT"},
                    1,
                    "VEK_ImprimeSAT returned 0"},
        FailureCase{"MissingDocument",
                    {"sat-cancel", "/nonexistent/cancellation.xml", "--png", "OUT"},
                    2,
                    "/nonexistent/cancellation.xml"},
        FailureCase{"FolderMissing",
                    {"nfce", kExamples + "/nfce/sale.xml", "--png", "/nonexistent/receipt.png"},
                    1,
                    "the folder /nonexistent of /nonexistent/receipt.png does not exist"},
        FailureCase{"OutputIsAFolder",
                    {"nfce", kExamples + "/nfce/sale.xml", "--png", "/tmp"},
                    1,
                    "/tmp is a folder"},
        // Even root cannot write there, or not all of it.
        FailureCase{"OutputUnwritable",
                    {"sat", kExamples + "/cfe/sale.xml", "--png", "/proc/receipt.png"},
                    1,
                    "cannot write /proc/receipt.png"},
        FailureCase{"OutputFull",
                    {"nfce", kExamples + "/nfce/sale.xml", "--png", "/dev/full"},
                    1,
                    "cannot write /dev/full"},
        FailureCase{"PaperNotTaken",
                    {"nfce", kExamples + "/nfce/sale.xml", "--paper", "76", "--png", "OUT"},
                    2,
                    "--paper"},
        // The drawing's port would close the printer of the parts that print.
        FailureCase{"WithAPartThatPrints",
                    {"--port", "127.0.21.1", "text", "x", "nfce", kExamples + "/nfce/sale.xml",
                     "--png", "OUT"},
                    2,
                    "give them in runs of their own"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
