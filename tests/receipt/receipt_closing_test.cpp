// SPDX-License-Identifier: LGPL-2.1-or-later
// The closing every receipt shares: the mode reset, the feed and the cut
// follow the receipt whether it got through or not, and the result is 1 only
// when the receipt, the reset and the cut all reached the printer.
#include <gtest/gtest.h>

#include <string>

#include "nfce_support.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

enum class Receipt { Sale, Cancellation, Nfce };

struct ClosingCase {
    const char* name;
    Receipt receipt;
    int failingWrite;  // 0: none
    int result;
};

// With three feed lines: the receipt is write 1, ESC ! 0 write 2, the eight
// feed bytes writes 3 to 10, the cut write 11.
const ClosingCase kClosingCases[] = {
    {"SaleWhole", Receipt::Sale, 0, 1},
    {"SaleNotSent", Receipt::Sale, 1, 0},
    {"SaleResetFailed", Receipt::Sale, 2, 0},
    {"SaleCutFailed", Receipt::Sale, 11, 0},
    {"CancellationWhole", Receipt::Cancellation, 0, 1},
    {"CancellationNotSent", Receipt::Cancellation, 1, 0},
    {"CancellationResetFailed", Receipt::Cancellation, 2, 0},
    {"CancellationCutFailed", Receipt::Cancellation, 11, 0},
    {"NfceWhole", Receipt::Nfce, 0, 1},
    {"NfceNotSent", Receipt::Nfce, 1, 0},
    {"NfceResetFailed", Receipt::Nfce, 2, 0},
    {"NfceCutFailed", Receipt::Nfce, 11, 0},
};

class ReceiptClosingTest : public ReceiptTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ReceiptClosingTest, OneRuleForTheResult) {
    const ClosingCase& c = GetParam();
    libraryState().cutFeedLines = 3;
    device_->failWriteNumber = c.failingWrite;
    const std::string fixtures = QUILVANE_SAT_FIXTURES;
    int result = 0;
    switch (c.receipt) {
        case Receipt::Sale:
            result = VEK_ImprimeSAT((fixtures + "/sale.xml").c_str(), 'F');
            break;
        case Receipt::Cancellation:
            result = VEK_ImprimeSAT_Cancelamento((fixtures + "/cancellation.xml").c_str(), "", "");
            break;
        case Receipt::Nfce:
            result = VEK_ImprimeNFCe(writeDocument(NfceDocument().xml(), "nfce.xml").c_str(), 'F');
            break;
    }
    EXPECT_EQ(result, c.result);
    // The closing is sent whatever failed before it.
    ASSERT_EQ(device_->writes.size(), 11u);
    EXPECT_EQ(device_->writes[1], std::string("\x1B\x21\x00", 3));
    EXPECT_EQ(device_->writes[10], std::string("\x1D\x56\x00", 3));
}

INSTANTIATE_TEST_SUITE_P(Writes, ReceiptClosingTest, ::testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
