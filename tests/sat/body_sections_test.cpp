// SPDX-License-Identifier: LGPL-2.1-or-later
// Totals, payments, observations and the tax note of a sale receipt.
#include <gtest/gtest.h>

#include <optional>

#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kSeparator = "0x01|" + std::string(48, '-');

// label and value in 48 columns; label in printer bytes, one per character.
std::string padded(const std::string& label, const std::string& value) {
    return label + std::string(48 - label.size() - value.size(), ' ') + value;
}

class TotalsTest : public ReceiptTest {};

TEST_F(TotalsTest, AFullReceiptWithoutDiscountsHasGrossAndTotal) {
    receiptFor(saleDocument("<total><ICMSTot><vProd>10.00</vProd><vDesc>0.00</vDesc></ICMSTot>"
                            "<vCFe>10.00</vCFe><vOutro>0.00</vOutro></total>"))
        .printTotals();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{kSeparator, "0x04|" + padded("Total bruto itens", "10,00"),
                                        "0x04|" + padded("TOTAL R$", "10,00")}));
}

TEST_F(TotalsTest, DiscountsAndIncreasesHaveLinesOfTheirOwn) {
    receiptFor(saleDocument("<total><ICMSTot><vProd>20.00</vProd><vDesc>1.50</vDesc>"
                            "<vDescSubtot>0.00</vDescSubtot><vAcresSubtot>2.00</vAcresSubtot>"
                            "</ICMSTot><vCFe>21.25</vCFe><vOutro>0.75</vOutro></total>"))
        .printTotals();
    EXPECT_EQ(listing(), (std::vector<std::string>{
                             kSeparator, "0x04|" + padded("Total bruto itens", "20,00"),
                             "0x02|" + padded("Total de descontos sobre item", "- 1,50"),
                             "0x02|" + padded("Total de acr\x82scimos sobre item", "+ 0,75"),
                             // Present at 0.00: the line stands with the sign and 0,00.
                             "0x02|" + padded("Desconto sobre subtotal", "- 0,00"),
                             "0x02|" + padded("Acr\x82scimo sobre subtotal", "+ 2,00"),
                             "0x04|" + padded("TOTAL R$", "21,25")}));
}

TEST_F(TotalsTest, TotalsAreAlsoFoundWhereTheCfeLayoutKeepsThem) {
    receiptFor(saleDocument("<total><ICMSTot><vProd>20.00</vProd><vOutro>0.40</vOutro></ICMSTot>"
                            "<vCFe>19.40</vCFe><DescAcrEntr><vDescSubtot>1.00</vDescSubtot>"
                            "</DescAcrEntr></total>"))
        .printTotals();
    EXPECT_EQ(listing(), (std::vector<std::string>{
                             kSeparator, "0x04|" + padded("Total bruto itens", "20,00"),
                             "0x02|" + padded("Total de acr\x82scimos sobre item", "+ 0,40"),
                             "0x02|" + padded("Desconto sobre subtotal", "- 1,00"),
                             "0x04|" + padded("TOTAL R$", "19,40")}));
}

TEST_F(TotalsTest, TheFirstPlaceWinsWhenBothHaveTheTotal) {
    receiptFor(saleDocument("<total><ICMSTot><vOutro>0.40</vOutro></ICMSTot>"
                            "<vOutro>0.00</vOutro></total>"))
        .printTotals();
    EXPECT_EQ(listing().size(), 3u);
}

TEST_F(TotalsTest, ASummaryReceiptHasTheTotalThenTheSeparator) {
    TXML2DanfeSAT& receipt = receiptFor(
        saleDocument("<total><ICMSTot><vProd>15.00</vProd></ICMSTot><vCFe>15.00</vCFe></total>"));
    receipt.receiptType = 0;
    receipt.printTotals();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x04|" + padded("TOTAL R$", "15,00"), kSeparator}));
}

TEST_F(TotalsTest, MissingTotalsPrintZero) {
    receiptFor(saleDocument("")).printTotals();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{kSeparator, "0x04|" + padded("Total bruto itens", " 0,00"),
                                        "0x04|" + padded("TOTAL R$", " 0,00")}));
}

TEST_F(TotalsTest, ATotalWithADecimalCommaIsReadUpToTheComma) {
    receiptFor(saleDocument("<total><vCFe>12,34</vCFe></total>")).printTotals();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "0x04|" + padded("TOTAL R$", "12,00"));
}

class PaymentsTest : public ReceiptTest {};

std::string payment(const std::string& method, const std::string& amount) {
    return "<MP><cMP>" + method + "</cMP><vMP>" + amount + "</vMP></MP>";
}

TEST_F(PaymentsTest, EveryMethodHasItsLabel) {
    receiptFor(saleDocument("<pgto>" + payment("01", "1.00") + payment("02", "2.00") +
                            payment("03", "3.00") + payment("04", "4.00") + payment("05", "5.00") +
                            payment("10", "10.00") + payment("11", "11.00") +
                            payment("12", "12.00") + payment("13", "13.00") + payment("7", "7.00") +
                            payment("99", "99.00") + payment("x", "0.01") +
                            "<vTroco>3.50</vTroco></pgto>"))
        .printPayments();
    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            "0x01|" + padded("Dinheiro", " 1,00"), "0x01|" + padded("Cheque", " 2,00"),
            "0x01|" + padded("Cart\xC6o de Cr\x82"
                             "dito",
                             " 3,00"),
            "0x01|" + padded("Cart\xC6o de D\x82"
                             "bito",
                             " 4,00"),
            "0x01|" + padded("Cr\x82"
                             "dito Loja",
                             " 5,00"),
            "0x01|" + padded("Vale Alimenta\x87\xC6o", "10,00"),
            "0x01|" + padded("Vale Refei\x87\xC6o", "11,00"),
            "0x01|" + padded("Vale Presente", "12,00"),
            "0x01|" + padded("Vale Combust\xA1vel", "13,00"), "0x01|" + padded("Outros", " 7,00"),
            "0x01|" + padded("Outros", "99,00"), "0x01|" + padded("Outros", " 0,01"),
            "0x01|" + padded("TROCO R$", " 3,50"), kSeparator}));
}

TEST_F(PaymentsTest, ThreePaymentsAndTheChange) {
    receiptFor(saleDocument("<pgto>" + payment("01", "50.00") + payment("03", "20.00") +
                            payment("01", "5.00") + "<vTroco>4.10</vTroco></pgto>"))
        .printPayments();
    std::vector<std::string> lines = listing();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0x01|" + padded("Dinheiro", "50,00"));
    EXPECT_EQ(lines[3], "0x01|" + padded("TROCO R$", " 4,10"));
    EXPECT_EQ(lines[4], kSeparator);
}

TEST_F(PaymentsTest, WithoutPaymentsTheChangeIsZero) {
    receiptFor(saleDocument("")).printPayments();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x01|" + padded("TROCO R$", " 0,00"), kSeparator}));
}

TEST_F(PaymentsTest, TheFirstChildWithoutAMethodEndsTheRun) {
    receiptFor(saleDocument("<pgto>" + payment("01", "1.00") + "<vTroco>0.00</vTroco>" +
                            payment("02", "2.00") + "</pgto>"))
        .printPayments();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x01|" + padded("Dinheiro", " 1,00"),
                                        "0x01|" + padded("TROCO R$", " 0,00"), kSeparator}));
}

class ObservationsTest : public ReceiptTest {};

TEST_F(ObservationsTest, A130CharacterTextIsPrintedInPiecesOf58) {
    std::string text;
    for (int i = 0; i < 130; ++i) text += static_cast<char>('A' + i % 26);
    receiptFor(saleDocument("<infAdic><infCpl>" + text + "</infCpl></infAdic>"))
        .printObservations();
    EXPECT_EQ(listing(), (std::vector<std::string>{
                             "0x02|OBSERVACOES DO CONTRIBUINTE", "0x02|" + text.substr(0, 58),
                             "0x02|" + text.substr(58, 58), "0x02|" + text.substr(116)}));
}

TEST_F(ObservationsTest, PiecesLoseTheirOuterBlanksAndBlankPiecesAreDropped) {
    std::string text = "  Obrigado pela prefer" + std::string("\xC3\xAA") + "ncia" +
                       std::string(32, ' ') + std::string(58, ' ') + "Volte sempre!   ";
    receiptFor(saleDocument("<infAdic><infCpl>" + text + "</infCpl></infAdic>"))
        .printObservations();
    EXPECT_EQ(listing(), (std::vector<std::string>{"0x02|OBSERVACOES DO CONTRIBUINTE",
                                                   "0x02|Obrigado pela prefer\x88ncia",
                                                   "0x02|Volte sempre!"}));
}

TEST_F(ObservationsTest, PiecesCountPrintedCharactersAndKeepLineFeeds) {
    // 57 letters and an accented one make the first piece: the letter is
    // never split between two lines.
    std::string text = std::string(57, 'a') + "\xC3\xA7" + "b\nc";
    receiptFor(saleDocument("<infAdic><infCpl>" + text + "</infCpl></infAdic>"))
        .printObservations();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x02|OBSERVACOES DO CONTRIBUINTE",
                                        "0x02|" + std::string(57, 'a') + "\x87", "0x02|b\nc"}));
}

TEST_F(ObservationsTest, NoTextNoSection) {
    receiptFor(saleDocument("<infAdic><infCpl></infCpl></infAdic>")).printObservations();
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

const std::string kLaw = " (32,06%) Fonte: IBPT\n(conforme lei Fed. 12.741/2012)";

struct TaxNoteCase {
    const char* name;
    std::string total;
    std::string amount;
    // vCFeLei12741: none when the element is missing.
    std::optional<std::string> stated = std::nullopt;
    std::string rate = "32,06";
};

class TaxNoteTest : public ReceiptTest, public ::testing::WithParamInterface<TaxNoteCase> {};

TEST_P(TaxNoteTest, TheDocumentsAmountOrTheStatedRateOfTheTotal) {
    const TaxNoteCase& c = GetParam();
    std::string stated = c.stated ? "<vCFeLei12741>" + *c.stated + "</vCFeLei12741>" : "";
    receiptFor(saleDocument("<total><vCFe>" + c.total + "</vCFe>" + stated + "</total>"))
        .printTaxNote();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x02|Val. Aprox. Tributos R$ " + c.amount + " (" + c.rate +
                                        "%) Fonte: IBPT\n(conforme lei Fed. 12.741/2012)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Totals, TaxNoteTest,
    ::testing::Values(TaxNoteCase{"Ten", "10.00", "3,21"},
                      TaxNoteCase{"Hundred", "100.00", "32,06"},
                      TaxNoteCase{"Comma", "12,34", "3,96"}, TaxNoteCase{"Empty", "", "0,00"},
                      TaxNoteCase{"Large", "1528.00", "489,88"},
                      // The point of sale's own figure, and its share of the total.
                      TaxNoteCase{"Stated", "76.28", "24,45", "24.45", "32,05"},
                      TaxNoteCase{"StatedSmall", "654.32", "1,00", "1.00", "0,15"},
                      TaxNoteCase{"StatedWithCommas", "10,00", "2,25", "2,25", "22,50"},
                      TaxNoteCase{"StatedZero", "10.00", "0,00", "0.00", "0,00"},
                      TaxNoteCase{"StatedWithoutTotal", "", "1,50", "1.50", "0,00"},
                      // An empty element states nothing: the estimate stands.
                      TaxNoteCase{"StatedEmpty", "10.00", "3,21", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaxNoteTest, ASummaryReceiptEndsTheNoteWithASeparator) {
    TXML2DanfeSAT& receipt = receiptFor(saleDocument("<total><vCFe>10.00</vCFe></total>"));
    receipt.receiptType = 0;
    receipt.printTaxNote();
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"0x02|Val. Aprox. Tributos R$ 3,21" + kLaw, kSeparator}));
}

}  // namespace
}  // namespace quilvane::testing
