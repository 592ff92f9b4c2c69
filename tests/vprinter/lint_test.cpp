// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt linter: what a real printer would print badly shows as
// warning events, and a "lint" event counts them at the end of the receipt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "virtual_printer.h"

namespace quilvane::vprinter {
namespace {

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

std::string qrCode(const std::string& data, int moduleSize) {
    std::size_t k = data.size() + 3;
    return b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, moduleSize, 0x1D, 0x28, 0x6B,
              static_cast<int>(k & 0xFF), static_cast<int>(k >> 8), 0x31, 0x50, 0x30}) +
           data + b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

std::string ean13(int moduleWidth) {
    return b({0x1D, 0x77, moduleWidth, 0x1D, 0x6B, 0x43, 0x0C}) + "789102030405";
}

const std::string kCentre = b({0x1B, 0x61, 0x01});
const std::string kLeft = b({0x1B, 0x61, 0x00});
const std::string kGap = b({0x1B, 0x4A, 0x40});  // 64 dots of paper
const std::string kUrl = "https://www.fazenda.sp.gov.br/sat/consulta?chave=3523";

struct LintCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> checks;  // the warnings, in order
    int paper = kPaper80Dots;         // the roll's printable dots
};

const LintCase kCases[] = {
    {"CleanReceipt",
     "Cupom fiscal\n" + kGap + kCentre + ean13(3) + kGap + qrCode(kUrl, 4) + kGap + kLeft + "fim\n",
     {}},
    {"LinearCodeAtThePaperEdge", kLeft + ean13(4) + kGap, {"quiet-zone"}},
    {"QrCodeRightBelowUnderlinedText",
     kCentre + b({0x1B, 0x2D, 0x02}) + "Consulte" + b({0x1B, 0x4A, 0x00, 0x1B, 0x2D, 0x00}) +
         qrCode(kUrl, 4) + kGap,
     {"quiet-zone"}},
    {"TextRightBelowAQrCode", kCentre + kGap + qrCode(kUrl, 4) + "colado\n", {"quiet-zone"}},
    {"TextWiderThanThePrintArea",
     std::string(49, 'x') + "\n" + std::string(48, 'y') + "\n",
     {"text-too-wide"}},
    {"UnknownCommand", b({0x1B, 0x99}) + "x\n", {"unknown-command"}},
    {"AlignmentOutOfRange", b({0x1B, 0x61, 0x05}) + "x\n", {"out-of-range"}},
    // The PDF417 settings the library sends: 50 columns, and an error
    // correction with one parameter byte where the command takes two.
    {"LibraryPdf417Settings",
     b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x45, 0x31, 0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x41,
        0x32, 0x00}),
     {"out-of-range", "out-of-range"}},
    {"QrModuleOfTwoDots", kCentre + kGap + qrCode(kUrl, 2) + kGap, {"qr-module-too-small"}},
    {"QrCodeLargerThanThePaper",
     kCentre + qrCode(kUrl + std::string(300, '7'), 16),
     {"larger-than-paper"}},
    // On 58 mm paper: 32 columns of font A and 42 of font B fit, one more
    // runs past the paper's edge (a receipt laid out for 80 mm); within a
    // print area the host narrowed it is the print area's warning.
    {"FullLinesOn58mmPaper",
     std::string(32, 'x') + "\n" + b({0x1B, 0x4D, 0x01}) + std::string(42, 'y') + "\n",
     {},
     kPaper58Dots},
    {"TextPastThe58mmPaper", std::string(48, 'x') + "\n", {"text-past-paper"}, kPaper58Dots},
    {"FontBPastThe58mmPaper",
     b({0x1B, 0x4D, 0x01}) + std::string(43, 'y') + "\n",
     {"text-past-paper"},
     kPaper58Dots},
    {"TextWiderThanANarrowedPrintAreaOn58mm",
     b({0x1D, 0x57, 0xC8, 0x00}) + std::string(20, 'x') + "\n",
     {"text-too-wide"},
     kPaper58Dots},
    // A QR code of 14-dot modules, over 400 dots wide: it fits on 80 mm
    // paper, not on 58 mm.
    {"QrCodeThatFits80mmOnly", kCentre + kGap + qrCode(kUrl, 14) + kGap, {}},
    {"QrCodeLargerThanThe58mmPaper",
     kCentre + kGap + qrCode(kUrl, 14) + kGap,
     {"larger-than-paper"},
     kPaper58Dots},
};

void PrintTo(const LintCase& c, std::ostream* out) {
    *out << c.name;
}

class Lint : public ::testing::TestWithParam<LintCase> {};

TEST_P(Lint, WarnsOfWhatARealPrinterPrintsBadly) {
    const LintCase& c = GetParam();
    VirtualPrinter printer(c.paper);
    printer.receive(c.bytes);
    printer.finish();
    auto receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    std::vector<std::string> checks;
    std::vector<Event> lint;
    for (const Event& e : receipts[0].events) {
        if (e.type == "warning") {
            checks.push_back(e.field("check"));
            EXPECT_FALSE(e.field("reason").empty()) << e.json();
        }
        if (e.type == "lint") lint.push_back(e);
    }
    EXPECT_EQ(checks, c.checks);
    if (c.checks.empty()) {
        EXPECT_TRUE(lint.empty());
        return;
    }
    ASSERT_EQ(lint.size(), 1u);
    EXPECT_EQ(receipts[0].events.back().type, "lint");
    EXPECT_EQ(lint[0].field("warnings"), std::to_string(c.checks.size()));
    EXPECT_EQ(lint[0].field(c.checks[0]),
              std::to_string(std::count(c.checks.begin(), c.checks.end(), c.checks[0])));
}

INSTANTIATE_TEST_SUITE_P(Receipts, Lint, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::vprinter
