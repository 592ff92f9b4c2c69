// SPDX-License-Identifier: LGPL-2.1-or-later
// The example NFC-e documents against the command streams kept beside this
// test, on a 48-column printer: an authorised sale with a consumer, several
// payments, change, discounts and charges, full and summary; a homologation
// document; a contingency document without protocol; a sale of 2026 with
// the IBS and CBS groups of the tax reform, a delivery address and the
// fiscal messages. Set
// QUILVANE_UPDATE_GOLDEN=1 to write the streams anew after a deliberate
// change of the receipt, and review the difference.
#include <gtest/gtest.h>

#include "nfce_support.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

struct GoldenCase {
    const char* name;
    const char* document;
    int receiptType;
    const char* golden;
};

class NfceGoldenTest : public NfceTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(NfceGoldenTest, TheCommandStreamIsTheKeptOne) {
    const GoldenCase& golden = GetParam();
    std::string document = std::string(QUILVANE_NFCE_EXAMPLES) + "/" + golden.document;
    ASSERT_EQ(VEK_ImprimeNFCe(document.c_str(), golden.receiptType), 1);
    ASSERT_FALSE(device_->writes.empty());
    const std::string& sent = device_->writes[0];
    std::string path = std::string(QUILVANE_NFCE_GOLDEN) + "/" + golden.golden;
    expectGoldenReceipt(sent, path);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, NfceGoldenTest,
    ::testing::Values(GoldenCase{"Sale", "sale.xml", 'F', "sale.bin"},
                      GoldenCase{"SaleSummary", "sale.xml", 'S', "sale-summary.bin"},
                      GoldenCase{"Homologation", "homologation.xml", 'F', "homologation.bin"},
                      GoldenCase{"Contingency", "contingency.xml", 'F', "contingency.bin"},
                      GoldenCase{"TaxReform", "ibscbs.xml", 'F', "ibscbs.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
