// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipts' code page: with PaginaCodigo naming a page (the one each
// port open selects with ESC t), the CF-e sale and the NFC-e print their
// texts in it, and "?" for a letter the page lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nfce_support.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

// The trade name each receipt prints: a-tilde, c-cedilla, capital E-acute
// and the euro sign, blanks between.
const std::string kTradeName = "\xC3\xA3 \xC3\xA7 \xC3\x89 \xE2\x82\xAC";

struct PageCase {
    const char* page;
    std::string printed;  // kTradeName in the page's bytes
};

const PageCase kPageCases[] = {
    {"850", "\xC6 \x87 \x90 ?"}, {"860", "\x84 \x87 \x90 ?"},     {"858", "\xC6 \x87 \x90 \xD5"},
    {"437", "? \x87 \x90 ?"},    {"1252", "\xE3 \xE7 \xC9 \x80"},
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ReceiptCodePageTest : public ReceiptTest, public ::testing::WithParamInterface<PageCase> {
  protected:
    // The lines of the receipt, the first write after the port open.
    std::vector<std::string> printedLines() const {
        return describe(parseCommandFile(device_->writes.empty() ? "" : device_->writes[0]));
    }
};

TEST_P(ReceiptCodePageTest, CfeSaleAndNfcePrintTheNamedPage) {
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", GetParam().page), 1);
    StdoutCapture output;

    std::string sale =
        writeDocument(saleDocument("<emit><xFant>" + kTradeName + "</xFant></emit>"));
    ASSERT_EQ(VEK_ImprimeSAT(sale.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(printedLines(), "0x108|" + GetParam().printed));

    device_->writes.clear();
    NfceDocument nfce;
    nfce.emit = "<emit><CNPJ>31857429000123</CNPJ><xNome>PADARIA</xNome><xFant>" + kTradeName +
                "</xFant></emit>";
    std::string path = writeDocument(nfce.xml(), "nfce.xml");
    ASSERT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(printedLines(), "0x128|" + GetParam().printed));
}

INSTANTIATE_TEST_SUITE_P(Pages, ReceiptCodePageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return "Page" + std::string(info.param.page); });

}  // namespace
}  // namespace quilvane::testing
