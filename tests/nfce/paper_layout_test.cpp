// SPDX-License-Identifier: LGPL-2.1-or-later
// The example NFC-e documents on 58 and 80 mm paper, full and summary, on a
// printer of 48 columns and one of 64: every printed line within the paper's
// dots by the width of its font, the rules and the right-aligned amounts
// ending on the same dot, the QR code no wider than the paper, and on 80 mm
// the virtual printer's linter finding nothing to warn about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/library_state.h"
#include "nfce_support.h"
#include "paper_cases.h"
#include "quilvane.h"
#include "virtual_printer.h"

namespace quilvane::testing {
namespace {

// The dots of a line's text: 12 a character in font A, 9 in font B, twice
// that in double width; the receipt's code page has one byte a character.
int lineDots(const ListingEntry& line) {
    int character = line.attributes & 0x02 ? 9 : 12;
    if (line.attributes & 0x08) character *= 2;
    return static_cast<int>(line.text.size()) * character;
}

bool isRule(const std::string& text) {
    return !text.empty() && text.find_first_not_of('-') == std::string::npos;
}

// A label-and-value line of the figures: left-aligned, padded with blanks
// so that its value, an amount, ends at the right margin.
bool isRightAligned(const ListingEntry& line) {
    const std::string& text = line.text;
    return !(line.attributes & 0x100) && !text.empty() && text.back() >= '0' &&
           text.back() <= '9' && text.find("  ") != std::string::npos;
}

class NfcePaperTest : public NfceTest, public ::testing::WithParamInterface<PaperParam> {};

TEST_P(NfcePaperTest, EveryLineIsWithinThePaperAndTheRulesAndAmountsEndTogether) {
    const auto& [document, paper, type] = GetParam();
    libraryState().lineColumns = paper.printerColumns;
    ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", paper.paper), 1);
    std::string path = std::string(QUILVANE_NFCE_EXAMPLES) + "/" + document;
    ASSERT_EQ(VEK_ImprimeNFCe(path.c_str(), type), 1);
    ASSERT_FALSE(device_->writes.empty());
    const std::string& sent = device_->writes[0];

    int ruleDots = 0, rules = 0, amounts = 0, rasters = 0;
    for (const ListingEntry& entry : parseCommandFile(sent)) {
        ASSERT_NE(entry.kind, ListingEntry::Kind::Other) << entry.text;
        if (entry.kind == ListingEntry::Kind::Raster) {
            ++rasters;
            EXPECT_LE(entry.width * 8, paper.dots);
        }
        if (entry.kind != ListingEntry::Kind::Line) continue;
        int dots = lineDots(entry);
        EXPECT_LE(dots, paper.dots) << entry.text;
        if (isRule(entry.text)) {
            // The rules: as wide as the paper, to within one character of
            // font B (42 of its 9 dots are 378 of 58 mm's 384).
            if (rules++ == 0) ruleDots = dots;
            EXPECT_EQ(dots, ruleDots);
            EXPECT_GT(dots, paper.dots - 9);
        } else if (isRightAligned(entry)) {
            ++amounts;
            EXPECT_EQ(dots, ruleDots) << entry.text;
        }
    }
    EXPECT_GT(rules, 3);
    EXPECT_GT(amounts, 3);
    EXPECT_EQ(rasters, 1);

    // The virtual printer draws the 80 mm paper: nothing printed past it,
    // cut, or wrapped.
    if (paper.dots == 576) {
        vprinter::VirtualPrinter printer;
        printer.receive(sent);
        printer.finish();
        std::vector<vprinter::Receipt> receipts = printer.receipts();
        ASSERT_EQ(receipts.size(), 1u);
        for (const vprinter::Event& event : receipts[0].events)
            EXPECT_NE(event.type, "warning") << event.json();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, NfcePaperTest, paperParams(), paperParamName);

}  // namespace
}  // namespace quilvane::testing
