// SPDX-License-Identifier: LGPL-2.1-or-later
// A realistic full sale and its cancellation against the command files kept
// in the repository. The sale has several items with discounts and
// increases, three payments, observations and accented names. Set
// QUILVANE_UPDATE_GOLDEN=1 to write the files anew after a deliberate change
// of the receipt, and review the difference.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/library_state.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kGolden = QUILVANE_SAT_GOLDEN;

struct GoldenCase {
    const char* name;
    std::string document;
    std::string golden;
    bool cancellation;
};

class GoldenReceiptTest : public ReceiptTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenReceiptTest, TheCommandFileIsTheKeptOne) {
    const GoldenCase& golden = GetParam();
    std::string document = kGolden + "/" + golden.document;
    ASSERT_EQ(golden.cancellation ? VEK_ImprimeSAT_Cancelamento(document.c_str(), "", "")
                                  : VEK_ImprimeSAT(document.c_str(), 'F'),
              1);
    ASSERT_FALSE(device_->writes.empty());
    const std::string& sent = device_->writes[0];
    std::string path = kGolden + "/" + golden.golden;
    expectGoldenReceipt(sent, path);
}

INSTANTIATE_TEST_SUITE_P(Receipts, GoldenReceiptTest,
                         ::testing::Values(GoldenCase{"Sale", "sale.xml", "sale.bin", false},
                                           GoldenCase{"Cancellation", "cancellation.xml",
                                                      "cancellation.bin", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Until a host chooses the paper the CF-e keeps its bytes (the kept files
// above); once it does, by option or config.ini, its rules and padded lines
// take the columns of font B, which its lines print in, across that paper:
// 64 on 80 mm, 42 on 58 mm, whatever the printer's model says, and no line
// is wider than the paper.
TEST_F(ReceiptTest, ThePaperAHostChoosesSetsTheCfeWidth) {
    struct Case {
        const char* paper;
        int printerColumns;
        std::size_t columns;
    };
    const Case cases[] = {
        {nullptr, 48, 48}, {nullptr, 64, 64}, {"80", 48, 64}, {"58", 48, 42}, {"58", 64, 42}};
    std::string document = kGolden + "/sale.xml";
    for (const Case& c : cases) {
        libraryState().paperWidthSet = false;
        libraryState().paperDots = 576;
        if (c.paper) {
            ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", c.paper), 1);
        }
        libraryState().lineColumns = libraryState().itemLineColumns = c.printerColumns;
        device_->writes.clear();
        ASSERT_EQ(VEK_ImprimeSAT(document.c_str(), 'F'), 1);
        ASSERT_FALSE(device_->writes.empty());
        std::vector<std::string> lines = describe(parseCommandFile(device_->writes[0]));
        int rules = 0;
        for (const std::string& line : lines) {
            std::string text = line.substr(line.find('|') + 1);
            bool rule = !text.empty() && text.find_first_not_of('-') == std::string::npos;
            if (rule) {
                ++rules;
                EXPECT_EQ(text.size(), c.columns) << (c.paper ? c.paper : "unset");
            }
            if (text.rfind("TOTAL R$", 0) == 0 || text.rfind("TROCO R$", 0) == 0) {
                EXPECT_EQ(text.size(), c.columns) << text;
            }
            // A chosen paper holds every line: long ones are broken at
            // blanks, the trade name in double width at half of font A's
            // columns.
            if (c.paper) {
                bool large = line.rfind("0x108|", 0) == 0;
                EXPECT_LE(text.size(), large ? (c.columns == 64 ? 24u : 16u) : c.columns) << line;
            }
        }
        EXPECT_GT(rules, 3);
    }
}

}  // namespace
}  // namespace quilvane::testing
