// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8 texts of the XML to code page 850 bytes for the printer.
#include "receipt/printer_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "broken_utf8.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

std::string convert(const std::string& text, std::size_t capacity = 1023) {
    return toCodePage(text, 850, capacity);
}

struct CharsetCase {
    const char* name;
    std::string utf8;
    std::string printer;
};

class PrinterCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PrinterCharsetTest, ConvertsWithoutMessages) {
    StdoutCapture output;
    EXPECT_EQ(convert(GetParam().utf8), GetParam().printer);
    EXPECT_EQ(output.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrinterCharsetTest,
    ::testing::Values(
        CharsetCase{"Ascii", "TOTAL R$ 10,00\n(lei)", "TOTAL R$ 10,00\n(lei)"},
        // The seven letters every receipt uses keep their bytes.
        CharsetCase{"SevenLetters", "\xC3\x83\xC3\x87\xC3\xA3\xC3\xA7\xC3\xA9\xC3\xB4\xC3\xBA",
                    "\xC7\x80\xC6\x87\x82\x93\xA3"},
        CharsetCase{"Acao", "A\xC3\xA7\xC3\xA3o", "A\x87\xC6o"},
        CharsetCase{"Ola", "Ol\xC3\xA1", "Ol\xA0"},
        CharsetCase{"ValeCombustivel", "Vale Combust\xC3\xADvel", "Vale Combust\xA1vel"},
        CharsetCase{"NumeroSign", "Rua A, N\xC2\xBA 5", "Rua A, N\xA7 5"},
        CharsetCase{"Ordinals", "1\xC2\xAA 2\xC2\xBA 3\xC2\xB0", "1\xA6 2\xA7 3\xF8"},
        CharsetCase{"Lower", "\xC3\xA1\xC3\xA0\xC3\xA2\xC3\xAA\xC3\xAD\xC3\xB3\xC3\xB5\xC3\xBC",
                    "\xA0\x85\x83\x88\xA1\xA2\xE4\x81"},
        CharsetCase{"Capitals", "\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x95\xC3\x82\xC3\x8A",
                    "\xB5\x90\xD6\xE0\xE9\xE5\xB6\xD2"},
        CharsetCase{"BoxDrawing", "\xE2\x94\x80", "\xC4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterCharsetTest, ACharacterTheCodePageLacksBecomesAQuestionMarkAndIsReported) {
    StdoutCapture output;
    // The euro sign, E2 82 AC.
    EXPECT_EQ(convert("5 \xE2\x82\xAC."), "5 ?.");
    EXPECT_EQ(output.text(), "Caracter acentuado nao localizado\nchar \x82 - -126\n");
}

TEST(PrinterCharsetTest, MalformedBytesBecomeQuestionMarks) {
    StdoutCapture output;
    // A lone continuation byte, a lead byte without its continuation, a
    // lead byte at the very end, an overlong form of "/".
    EXPECT_EQ(convert("a\xA1"
                      "b\xC3"
                      "c\xC0\xAF\xC3"),
              "a?b?c???");
    std::string messages = output.text();
    EXPECT_NE(messages.find("char \xA1 - -95\n"), std::string::npos);
}

class ReceiptBrokenUtf8Test : public ::testing::TestWithParam<BrokenUtf8Case> {};

// The host text's rule, and one message for each "?": the broken part's
// first byte, or the byte that tells a whole character apart.
TEST_P(ReceiptBrokenUtf8Test, EachMaximalPartIsOneQuestionMarkAndOneMessage) {
    const BrokenUtf8Case& c = GetParam();
    StdoutCapture output;
    EXPECT_EQ(convert(c.text), c.printed);
    std::string expected;
    for (const std::string& part : c.parts) {
        char shown = part[c.whole ? 1 : 0];
        expected += "Caracter acentuado nao localizado\nchar " + std::string(1, shown) + " - " +
                    std::to_string(static_cast<int>(static_cast<signed char>(shown))) + "\n";
    }
    EXPECT_EQ(output.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ReceiptBrokenUtf8Test, ::testing::ValuesIn(brokenUtf8Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterCharsetTest, StopsAtTheCapacity) {
    EXPECT_EQ(convert(std::string(2000, 'x')).size(), 1023u);
    EXPECT_EQ(convert(std::string(10, 'x'), 4), "xxxx");
    // Only the characters that fit are told of: one euro sign of two.
    StdoutCapture output;
    EXPECT_EQ(convert("ab\xE2\x82\xAC\xE2\x82\xAC", 3), "ab?");
    EXPECT_EQ(output.text(), "Caracter acentuado nao localizado\nchar \x82 - -126\n");
}

}  // namespace
}  // namespace quilvane::testing
