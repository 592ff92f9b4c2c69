// SPDX-License-Identifier: LGPL-2.1-or-later
// A sale of 500 items: built whole in the command file and sent in one piece,
// the mode reset and the cut after it.
#include <gtest/gtest.h>

#include <string>

#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

class LargeReceiptTest : public ReceiptTest {};

std::string items(int count) {
    std::string det;
    for (int i = 1; i <= count; ++i) {
        det += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(1000 + i) +
               "</cProd><xProd>Pão de queijo " + std::to_string(i) +
               "</xProd><qCom>1.0000</qCom><uCom>UN</uCom><vUnCom>2.50</vUnCom>"
               "<vProd>2.50</vProd><vItem>2.50</vItem></prod></det>";
    }
    return det;
}

TEST_F(LargeReceiptTest, FiveHundredItemsGoOutAsOneWrite) {
    const std::string xml = saleDocument(
        "<ide><nCFe>000001</nCFe><dEmi>20240614</dEmi><hEmi>101010</hEmi>"
        "<assinaturaQRCODE>abc</assinaturaQRCODE></ide>"
        "<emit><CNPJ>12345678000195</CNPJ><xNome>Loja</xNome></emit>" +
        items(500) +
        "<total><vCFe>1250.00</vCFe></total>"
        "<pgto><MP><cMP>01</cMP><vMP>1250.00</vMP></MP></pgto>");
    const std::string path = writeDocument(xml);
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 1);
    const std::string file = readFile(directory_->file("impressao_danfe_sat.bin"));
    ASSERT_FALSE(device.writes.empty());
    EXPECT_EQ(device.writes[0], file);
    EXPECT_EQ(device.writes[1], std::string("\x1B\x21\x00", 3));
    std::size_t named = 0;
    for (std::size_t at = file.find("o de queijo "); at != std::string::npos;
         at = file.find("o de queijo ", at + 1))
        ++named;
    EXPECT_EQ(named, 500u);
    EXPECT_NE(file.find("o de queijo 500"), std::string::npos);
}

}  // namespace
}  // namespace quilvane::testing
