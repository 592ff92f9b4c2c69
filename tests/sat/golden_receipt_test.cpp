// SPDX-License-Identifier: LGPL-2.1-or-later
// A realistic full sale and its cancellation against the command files kept
// in the repository. The sale has several items with discounts and
// increases, three payments, observations and accented names. Set
// QUILVANE_UPDATE_GOLDEN=1 to write the files anew after a deliberate change
// of the receipt, and review the difference.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quilvane::testing
