// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt footer: SAT number, date, access key, key barcodes and the QR
// code, once for a sale and twice for a cancellation.
#include <gtest/gtest.h>

#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kDigits = "35240112345678000195590000123450000011234567";
const std::string kSaleDigits = "35240112345678000195590000123450000099876543";
const std::string kDashes = "0x01|" + std::string(48, '-');

const std::string kSaleIde =
    "<ide><nserieSAT>900004019</nserieSAT><dEmi>20240105</dEmi><hEmi>093007</hEmi>"
    "<assinaturaQRCODE>Ab+/Cd==</assinaturaQRCODE></ide>"
    "<dest><CPF>12345678909</CPF></dest><total><vCFe>25.90</vCFe></total>";

// The footer's entries apart from the QR raster, which the QR tests check.
std::vector<std::string> withoutRaster(std::vector<std::string> lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.rfind("raster|", 0) != 0) kept.push_back(line);
    }
    return kept;
}

std::vector<std::string> keyBarcodes(const std::string& digits) {
    return {"attributes|0x100", "barcode|{B" + digits.substr(0, 22),
            "barcode|{B" + digits.substr(22), "attributes|0x40"};
}

std::vector<std::string> documentBlock(const std::string& date, const std::string& digits) {
    std::vector<std::string> lines = {
        "0x106|SAT No. 900.004.019", "0x100|" + date, "0x01|",
        "0x106|" + digits.substr(0, 4) + " " + digits.substr(4, 4) + " " + digits.substr(8, 4) +
            " " + digits.substr(12, 4) + " " + digits.substr(16, 4) + " " + digits.substr(20, 4) +
            " " + digits.substr(24, 4) + " " + digits.substr(28, 4) + " " + digits.substr(32, 4) +
            " " + digits.substr(36, 4) + " " + digits.substr(40, 4)};
    for (const std::string& entry : keyBarcodes(digits)) lines.push_back(entry);
    return lines;
}

std::vector<std::string> operator+(std::vector<std::string> first,
                                   const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

class FooterTest : public ReceiptTest {};

TEST_F(FooterTest, ASaleHasOneBlock) {
    receiptFor(saleDocument(kSaleIde, "CFe" + kDigits)).printFooter("VENDA");
    EXPECT_EQ(withoutRaster(listing()),
              (documentBlock("05/01/2024 - 09:30:07", kDigits) +
               std::vector<std::string>{"0x100|", "attributes|0x100", "attributes|0x40", "0x01|"}));
}

TEST_F(FooterTest, ACancellationHasTheCancelledSaleFramedThenItsOwnBlock) {
    receiptFor("<CFeCanc><infCFe Id=\"CFe" + kDigits + "\" chCanc=\"CFe" + kSaleDigits +
               "\"><dEmi>20231230</dEmi><hEmi>235959</hEmi>" + kSaleIde + "</infCFe></CFeCanc>")
        .printFooter("CANCELAMENTO");
    EXPECT_EQ(
        withoutRaster(listing()),
        (std::vector<std::string>{kDashes} + documentBlock("30/12/2023 - 23:59:59", kSaleDigits) +
         std::vector<std::string>{"attributes|0x100", "attributes|0x40", "0x01|", kDashes} +
         documentBlock("05/01/2024 - 09:30:07", kDigits) +
         std::vector<std::string>{"0x100|", "attributes|0x100", "attributes|0x40", "0x01|"}));
}

TEST_F(FooterTest, TheDashedLinesFollowTheColumns) {
    libraryState().lineColumns = 64;
    receiptFor(saleDocument(kSaleIde)).printFooter("CANCELAMENTO");
    std::vector<std::string> lines = listing();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0x01|" + std::string(64, '-'));
}

TEST_F(FooterTest, AKindInOtherLetterCaseIsASale) {
    receiptFor(saleDocument(kSaleIde, "CFe" + kDigits)).printFooter("Cancelamento");
    std::vector<std::string> lines = listing();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0x106|SAT No. 900.004.019");
}

TEST_F(FooterTest, MissingValuesGiveEmptyLinesAndNoBarcodes) {
    receiptFor("<CFe><infCFe/></CFe>").printFooter("VENDA");
    EXPECT_EQ(withoutRaster(listing()),
              (std::vector<std::string>{"0x106|SAT No. ", "0x100|", "0x01|", "0x106|", "0x100|",
                                        "attributes|0x100", "attributes|0x40", "0x01|"}));
}

TEST_F(FooterTest, AKeyShorterThan44DigitsHasNoBarcodes) {
    receiptFor(saleDocument(kSaleIde, "CFe" + kDigits.substr(0, 43))).printFooter("VENDA");
    std::vector<std::string> lines = withoutRaster(listing());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "0x106|3524 0112 3456 7800 0195 5900 0012 3450 0000 1123 456");
    EXPECT_EQ(lines[4], "0x100|");
}

TEST_F(FooterTest, EachKeyBarcodeIsA41ByteCode128CommandWithoutDigitsBelow) {
    receiptFor(saleDocument(kSaleIde, "CFe" + kDigits)).printFooter("VENDA");
    std::vector<ListingEntry> entries = parseCommandFile(closeAndRead());
    std::vector<std::string> commands;
    for (const ListingEntry& entry : entries) {
        if (entry.kind == ListingEntry::Kind::Barcode) commands.push_back(entry.command);
    }
    // GS H 0 (no digits), GS f 0, GS h 50, GS w 2, GS k 73 with 24 bytes:
    // code set B and 22 digits; the builder's final zero.
    const std::string settings("\x1D\x48\x00\x1D\x66\x00\x1D\x68\x32\x1D\x77\x02\x1D\x6B\x49\x18{B",
                               18);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], settings + kDigits.substr(0, 22) + std::string(1, '\0'));
    EXPECT_EQ(commands[1], settings + kDigits.substr(22) + std::string(1, '\0'));
    EXPECT_EQ(commands[0].size(), 41u);
}

TEST(FormatSatNumberTest, GroupsOfThree) {
    EXPECT_EQ(formatSatNumber("123456789"), "123.456.789");
    EXPECT_EQ(formatSatNumber("12345"), "123.45");
    EXPECT_EQ(formatSatNumber("1234"), "123.4");
    EXPECT_EQ(formatSatNumber("123"), "123");
    EXPECT_EQ(formatSatNumber(""), "");
    EXPECT_EQ(formatSatNumber(std::string(100, '9')).size(), 49u);
}

TEST(FormatDateTimeTest, DayMonthYearAndTimeUpToTheFirstMissingCharacter) {
    EXPECT_EQ(formatDateTime("20240105093007"), "05/01/2024 - 09:30:07");
    EXPECT_EQ(formatDateTime("20240105"), "05/01/2024 - ");
    EXPECT_EQ(formatDateTime("2024010509"), "05/01/2024 - 09:");
    EXPECT_EQ(formatDateTime("2024010"), "0");
    EXPECT_EQ(formatDateTime("202401"), "");
    EXPECT_EQ(formatDateTime(""), "");
    EXPECT_EQ(formatDateTime("20240105093007999"), "05/01/2024 - 09:30:07");
}

TEST(FormatAccessKeyTest, GroupsOfFourAfterThePrefix) {
    EXPECT_EQ(formatAccessKey("CFe" + kDigits).size(), 54u);
    EXPECT_EQ(formatAccessKey("CFe12345"), "1234 5");
    EXPECT_EQ(formatAccessKey("CFe1234"), "1234");
    EXPECT_EQ(formatAccessKey("CFe"), "");
    EXPECT_EQ(formatAccessKey(""), "");
    EXPECT_EQ(formatAccessKey("CFe" + std::string(100, '1')).size(), 59u);
}

TEST(QrCodeContentTest, FiveFieldsWithTheSignatureCut) {
    EXPECT_EQ(qrCodeContent("CFe" + kDigits, "20240105093007", "25.90", "12345678909", "Ab+/Cd=="),
              kDigits + "|20240105093007|25.90|12345678909|Ab+/Cd==");
    EXPECT_EQ(qrCodeContent("CFe" + kDigits, "20240105093007", "25.90", "", "S"),
              kDigits + "|20240105093007|25.90||S");
    std::string signature(400, 'x');
    signature[343] = 'Z';
    std::string content = qrCodeContent("CFe" + kDigits, "d", "t", "b", signature);
    EXPECT_EQ(content, kDigits + "|d|t|b|" + std::string(343, 'x') + "Z");
}

}  // namespace
}  // namespace quilvane::testing
