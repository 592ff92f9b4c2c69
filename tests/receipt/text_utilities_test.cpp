// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt's text helpers: padded lines, masks, money, decimal reading
// and bounded copies.
#include "receipt/text_utilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace quilvane::testing {
namespace {

struct PadCase {
    std::string label;
    std::string value;
    int width;
    std::string expected;
};

class PadLabelValueTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadLabelValueTest, FillsTheWidthWithTheValueFlushRight) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.padLabelValue(GetParam().label, GetParam().value, GetParam().width),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadLabelValueTest,
    ::testing::Values(PadCase{"TOTAL R$", "10,50", 48, "TOTAL R$" + std::string(35, ' ') + "10,50"},
                      PadCase{"TOTAL R$", "15,00", 64, "TOTAL R$" + std::string(51, ' ') + "15,00"},
                      PadCase{"AB", std::string(48, '9'), 48, "AB" + std::string(48, '9')},
                      PadCase{"LABEL", "VALUE", 10, "LABELVALUE"},
                      PadCase{"LABEL", "VALUE", 11, "LABEL VALUE"}, PadCase{"", "", 3, "   "},
                      PadCase{"X", "Y", 0, "XY"},
                      // Widths count printed characters: an accented letter is one byte
                      // on paper, so the value still ends at the last column.
                      PadCase{"Cartão de Crédito", "10,00", 30,
                              "Cartão de Crédito" + std::string(8, ' ') + "10,00"}));

TEST(PadLabelValueTest, StopsAtItsCapacity) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.padLabelValue(std::string(150, 'L'), std::string(150, 'V'), 48).size(),
              199u);
    EXPECT_EQ(utilities.padLabelValue("L", "V", 500).size(), 199u);
}

struct MaskCase {
    std::string digits;
    std::string mask;
    std::string expected;
};

class ApplyMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ApplyMaskTest, FillsTheMaskUntilTheDigitsRunOut) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.applyMask(GetParam().digits, GetParam().mask), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyMaskTest,
    ::testing::Values(MaskCase{"12345678000195", kCnpjMask, "12.345.678/0001-95"},
                      MaskCase{"12345678909", kCpfMask, "123.456.789-09"},
                      MaskCase{"123", kCnpjMask, "12.3"}, MaskCase{"12", kCnpjMask, "12"},
                      MaskCase{"", kCnpjMask, ""},
                      MaskCase{"123456789012345678", kCpfMask, "123.456.789-01"}));

TEST(ApplyMaskTest, StopsAtItsCapacity) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.applyMask(std::string(300, '1'), std::string(300, '#')).size(), 99u);
}

struct MoneyCase {
    float amount;
    std::string expected;
};

class FormatMoneyTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(FormatMoneyTest, TwoDecimalsWithACommaInAtLeastFiveCharacters) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.formatMoney(GetParam().amount), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatMoneyTest,
                         ::testing::Values(MoneyCase{1.5f, " 1,50"}, MoneyCase{0.0f, " 0,00"},
                                           MoneyCase{1234.5f, "1234,50"}, MoneyCase{-3.2f, "-3,20"},
                                           MoneyCase{0.5f, " 0,50"}, MoneyCase{2.005f, " 2,01"},
                                           MoneyCase{2.004f, " 2,00"}, MoneyCase{10.0f, "10,00"},
                                           // The 32-bit float's own rounding.
                                           MoneyCase{123456.78f, "123456,78"},
                                           MoneyCase{9999999.99f, "10000000,00"}));

TEST(FormatMoneyTest, StopsAtItsCapacity) {
    TUtilitariosStrings utilities;
    EXPECT_EQ(utilities.formatMoney(1e30f).size(), 19u);
}

struct DecimalCase {
    std::string text;
    double expected;
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(parseDecimal(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDecimalTest,
                         ::testing::Values(DecimalCase{"10.50", 10.5}, DecimalCase{"  7", 7.0},
                                           DecimalCase{"\t+3.25", 3.25}, DecimalCase{"-2", -2.0},
                                           DecimalCase{"10,00", 10.0}, DecimalCase{"abc", 0.0},
                                           DecimalCase{"", 0.0}, DecimalCase{".5", 0.5},
                                           DecimalCase{"1e2", 100.0}, DecimalCase{"--1", 0.0},
                                           DecimalCase{"12.34.56", 12.34},
                                           DecimalCase{"1e-999", 0.0}));

TEST(ParseDecimalTest, ATooLargeMagnitudeIsInfinite) {
    EXPECT_GT(parseDecimal("1e999"), 1e308);
    EXPECT_LT(parseDecimal("-1e999"), -1e308);
}

// A host that switched to a locale with a decimal comma must not change how
// amounts are read or shown.
TEST(ParseDecimalTest, IgnoresTheHostLocale) {
    const char* commaLocales[] = {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8",
                                  "Portuguese_Brazil.1252"};
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
    TUtilitariosStrings utilities;
    double value = parseDecimal("10.50");
    std::string money = utilities.formatMoney(1.5f);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_DOUBLE_EQ(value, 10.5);
    EXPECT_EQ(money, " 1,50");
}

TEST(ParseIntegerTest, ReadsLeadingZerosAndStopsAtText) {
    EXPECT_EQ(parseInteger("03"), 3);
    EXPECT_EQ(parseInteger("10"), 10);
    EXPECT_EQ(parseInteger("x"), 0);
    EXPECT_EQ(parseInteger(nullptr), 0);
    EXPECT_EQ(parseInteger("99999999999"), 2147483647);
}

TEST(BlankControlBytesTest, EveryControlByteButLineFeedAndCarriageReturnBecomesABlank) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    std::string blanked = blankControlBytes(every);
    ASSERT_EQ(blanked.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
        bool control = (byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F;
        EXPECT_EQ(blanked[byte], control ? ' ' : static_cast<char>(byte)) << byte;
    }
    // GS V A (a cut) and ESC p (a drawer pulse) lose their command bytes;
    // UTF-8 letters, whose bytes are all above DEL, are kept.
    EXPECT_EQ(blankControlBytes("a\x1DV\x41"
                                "b\x1Bp\x07 Jo\xC3\xA3o"),
              "a VAb p  Jo\xC3\xA3o");
}

TEST(CutTextTest, NeverCutsInsideACharacter) {
    EXPECT_EQ(cutText("abc", 5), "abc");
    EXPECT_EQ(cutText("abcdef", 3), "abc");
    // "ã" is two bytes: a cut between them drops the whole letter.
    EXPECT_EQ(cutText("Jo\xC3\xA3o", 3), "Jo");
    EXPECT_EQ(cutText("Jo\xC3\xA3o", 4), "Jo\xC3\xA3");
}

TEST(PieceEndTest, CountsPrintedCharacters) {
    std::string text =
        "\xC3\xA1"
        "bc"
        "\xC3\xA9"
        "f";
    EXPECT_EQ(pieceEnd(text, 0, 3), 4u);
    EXPECT_EQ(pieceEnd(text, 4, 3), text.size());
    EXPECT_EQ(printedWidth(text), 5u);
}

}  // namespace
}  // namespace quilvane::testing
