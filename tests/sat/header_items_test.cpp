// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt header in its sale and cancellation forms, and the item lines.
#include <gtest/gtest.h>

#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kDashes(48, '-');
const std::string kSeparator = "0x01|" + kDashes;
const std::string kMarker = "0x104|" + std::string(63, '>');

const std::string kIssuer =
    "<emit><CNPJ>12345678000195</CNPJ><xNome>MERCADO EXEMPLO LTDA</xNome>"
    "<xFant>MERCADO EXEMPLO</xFant><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro>"
    "<xBairro>CENTRO</xBairro><xMun>CAMPINAS</xMun></enderEmit><IE>111222333444</IE>"
    "<IM>98765</IM></emit>";

std::string ide(const std::string& tpAmb) {
    return "<ide><nCFe>000123</nCFe>" + (tpAmb.empty() ? "" : "<tpAmb>" + tpAmb + "</tpAmb>") +
           "</ide>";
}

const std::vector<std::string> kIssuerLines = {
    "0x40|",
    "0x108|MERCADO EXEMPLO",
    "0x102|MERCADO EXEMPLO LTDA",
    "0x102|RUA DAS FLORES, 100, CENTRO, CAMPINAS-SP",
    "0x102|CNPJ 12.345.678/0001-95 IE 111222333444 IM 98765",
    kSeparator,
    "0x104|Extrato No. 000123",
};

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

class HeaderTest : public ReceiptTest {};

TEST_F(HeaderTest, SaleWithAConsumerCpf) {
    receiptFor(saleDocument(ide("1") + kIssuer + "<dest><CPF>12345678909</CPF></dest>"))
        .printHeader("VENDA");
    EXPECT_EQ(listing(),
              joined(kIssuerLines, {"0x104|CUPOM FISCAL ELETRONICO - SAT", kSeparator,
                                    "0x40|CPF/CNPJ do Consumidor: 123.456.789-09", kSeparator}));
}

TEST_F(HeaderTest, ATestDocumentHasTheMarkerBetweenTitleAndSeparator) {
    receiptFor(saleDocument(ide("2") + kIssuer + "<dest/>")).printHeader("VENDA");
    EXPECT_EQ(listing(),
              joined(kIssuerLines, {"0x104|CUPOM FISCAL ELETRONICO - SAT",
                                    "0x104|= Teste =", kMarker, kMarker, kMarker, kSeparator}));
}

struct ConsumerCase {
    const char* name;
    std::string dest;
    std::vector<std::string> lines;
};

class HeaderConsumerTest : public ReceiptTest,
                           public ::testing::WithParamInterface<ConsumerCase> {};

TEST_P(HeaderConsumerTest, PrintsTheConsumerLineWhenThereIsOne) {
    receiptFor(saleDocument(ide("1") + kIssuer + GetParam().dest)).printHeader("VENDA");
    EXPECT_EQ(listing(),
              joined(joined(kIssuerLines, {"0x104|CUPOM FISCAL ELETRONICO - SAT", kSeparator}),
                     GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Consumers, HeaderConsumerTest,
    ::testing::Values(ConsumerCase{"Cnpj",
                                   "<dest><CNPJ>98765432000110</CNPJ></dest>",
                                   {"0x40|CPF/CNPJ do Consumidor: 98.765.432/0001-10", kSeparator}},
                      ConsumerCase{"BothGivesCnpj",
                                   "<dest><CNPJ>98765432000110</CNPJ><CPF>12345678909</CPF></dest>",
                                   {"0x40|CPF/CNPJ do Consumidor: 98.765.432/0001-10", kSeparator}},
                      ConsumerCase{"EmptyCnpjGivesCpf",
                                   "<dest><CNPJ></CNPJ><CPF>12345678909</CPF></dest>",
                                   {"0x40|CPF/CNPJ do Consumidor: 123.456.789-09", kSeparator}},
                      ConsumerCase{"None", "<dest/>", {}}, ConsumerCase{"NoDest", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeaderTest, ADocumentWithoutInfCFePrintsEveryFieldEmpty) {
    receiptFor("<CFe><other/></CFe>").printHeader("VENDA");
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x40|", "0x108|", "0x102|", "0x102|, , , -SP",
                                        "0x102|CNPJ  IE  IM ", kSeparator, "0x104|Extrato No. ",
                                        "0x104|CUPOM FISCAL ELETRONICO - SAT", kSeparator}));
}

const std::vector<std::string> kCancellationTail = {
    kSeparator,
    "0x44|DADOS DO CUPOM FISCAL ELETRONICO CANCELADO",
    "0x40|",
    "0x40|CPF/CNPJ do Consumidor: 123.456.789-09",
    "0x44|TOTAL R$ 25,90",
    "0x01|",
};

TEST_F(HeaderTest, CancellationWithoutTheTestMark) {
    // tpAmb does not decide for a cancellation.
    receiptFor(saleDocument(ide("2") + kIssuer +
                            "<dest><CPF>12345678909</CPF></dest>"
                            "<total><vCFe>25.90</vCFe></total>"))
        .printHeader("CANCELAMENTO");
    EXPECT_EQ(
        listing(),
        joined(joined(kIssuerLines, {"0x104|CUPOM FISCAL ELETRONICO - SAT", "0x104|CANCELAMENTO"}),
               kCancellationTail));
}

TEST_F(HeaderTest, CancellationWithTheTestMark) {
    TXML2DanfeSAT& receipt = receiptFor(
        saleDocument(ide("1") + kIssuer +
                     "<dest><CPF>12345678909</CPF></dest><total><vCFe>25.90</vCFe></total>"));
    receipt.testMark = true;
    receipt.printHeader("CANCELAMENTO");
    EXPECT_EQ(listing(), joined(joined(kIssuerLines,
                                       {"0x104|CUPOM FISCAL ELETRONICO - SAT", "0x104|CANCELAMENTO",
                                        "0x104|= Teste =", kMarker, kMarker, kMarker}),
                                kCancellationTail));
}

TEST_F(HeaderTest, AnotherKindPrintsOnlyTheCommonLines) {
    receiptFor(saleDocument(ide("2") + kIssuer + "<dest><CPF>12345678909</CPF></dest>"))
        .printHeader("venda");
    EXPECT_EQ(listing(), joined(kIssuerLines, {"0x40|CPF/CNPJ do Consumidor: 123.456.789-09"}));
}

TEST_F(HeaderTest, LongValuesAreCutToTheirCapacities) {
    std::string longName(300, 'N');
    receiptFor(saleDocument("<emit><xNome>" + longName + "</xNome><CNPJ>" + std::string(80, '1') +
                            "</CNPJ><enderEmit><xLgr>" + longName + "</xLgr></enderEmit></emit>"))
        .printHeader("VENDA");
    std::vector<std::string> lines = listing();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "0x102|" + std::string(99, 'N'));
    EXPECT_EQ(lines[3], "0x102|" + std::string(99, 'N'));
    // 49 digits fill the 18 places of the mask.
    EXPECT_EQ(lines[4], "0x102|CNPJ 11.111.111/1111-11 IE  IM ");
}

const std::string kHeading =
    "0x02| # | COD | DESC | QTD | UN | VL UN R$ | (VL TR R$)* | VL ITEM R$";

std::string item(const std::string& number, const std::string& product) {
    return "<det" + (number == "-" ? "" : " nItem=\"" + number + "\"") + "><prod>" + product +
           "</prod><imposto/></det>";
}

class ItemsTest : public ReceiptTest {};

TEST_F(ItemsTest, EachItemHasTwoLinesWithTheAmountFlushRight) {
    receiptFor(
        saleDocument(item("1",
                          "<cProd>7891234567890</cProd><xProd>CAFE 500G</xProd><uCom>UN</uCom>"
                          "<qCom>2.0000</qCom><vUnCom>5.50</vUnCom><vProd>11.00</vProd>") +
                     item("2",
                          "<cProd>42</cProd><xProd>QUEIJO</xProd><uCom>KG</uCom><qCom>0.5</qCom>"
                          "<vUnCom>39.90</vUnCom><vProd>19.95</vProd>") +
                     "<total/>"))
        .printItems();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{
                  kHeading, kSeparator, "0x02|001 7891234567890 CAFE 500G",
                  "0x02|" + std::string(19, ' ') + "2,00 UN X  5,50 F 11,00", "0x02|002 42 QUEIJO",
                  "0x02|" + std::string(19, ' ') + "0,50 KG X 39,90 F 19,95"}));
}

TEST_F(ItemsTest, DiscountAndIncreaseLinesFollowTheirItem) {
    receiptFor(
        saleDocument(item("7",
                          "<cProd>1</cProd><xProd>P\xC3\x83O</xProd><uCom>UN</uCom><qCom>3</qCom>"
                          "<vUnCom>1.00</vUnCom><vProd>3.00</vProd><vDesc>0.50</vDesc>"
                          "<vOutro>0.25</vOutro>") +
                     item("8",
                          "<cProd>2</cProd><xProd>AGUA</xProd><uCom>UN</uCom><qCom>1</qCom>"
                          "<vUnCom>2.00</vUnCom><vProd>2.00</vProd><vDesc>0.10</vDesc>")))
        .printItems();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "0x02|007 1 P\xC7O");
    EXPECT_EQ(lines[4], "0x02|desconto sobre item" + std::string(23, ' ') + "- 0,50");
    // 20 printed characters: the value ends in the last column.
    EXPECT_EQ(lines[5], "0x02|acr\x82scimo sobre item" + std::string(22, ' ') + "+ 0,25");
    EXPECT_EQ(lines[8], "0x02|desconto sobre item" + std::string(23, ' ') + "- 0,10");
}

TEST_F(ItemsTest, AnItemWithoutNumberEndsTheList) {
    receiptFor(saleDocument(item("1", "<xProd>A</xProd>") + item("-", "<xProd>B</xProd>") +
                            item("3", "<xProd>C</xProd>")))
        .printItems();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "0x02|001  A");
}

TEST_F(ItemsTest, AnEmptyItemNumberEndsTheList) {
    receiptFor(saleDocument(item("", "<xProd>A</xProd>"))).printItems();
    EXPECT_EQ(listing(), (std::vector<std::string>{kHeading, kSeparator}));
}

TEST_F(ItemsTest, WithoutItemsOnlyTheHeadingIsPrinted) {
    receiptFor(saleDocument("<total/>")).printItems();
    EXPECT_EQ(listing(), (std::vector<std::string>{kHeading, kSeparator}));
}

TEST_F(ItemsTest, MissingProductValuesPrintEmptyFields) {
    receiptFor(saleDocument(item("12", ""))).printItems();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "0x02|012  ");
    EXPECT_EQ(lines[3], "0x02|" + std::string(21, ' ') + "0,00  X  0,00 F  0,00");
}

TEST_F(ItemsTest, TheSecondLineIsFlushRightInTheItemColumns) {
    libraryState().itemLineColumns = 64;
    receiptFor(saleDocument(item("1",
                                 "<uCom>UN</uCom><qCom>1</qCom><vUnCom>1</vUnCom>"
                                 "<vProd>1</vProd>")))
        .printItems();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "0x02|" + std::string(34, ' ') + " 1,00 UN X  1,00 F  1,00");
}

}  // namespace
}  // namespace quilvane::testing
