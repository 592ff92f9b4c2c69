// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8 texts of the XML to code page 850 bytes for the printer.
#include "sat/printer_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "library_fixture.h"

namespace quilvane::testing {
namespace {

std::string convert(const std::string& text, std::size_t capacity = 1023) {
    std::string out(capacity, '\0');
    std::size_t count = toCodePage850(text, reinterpret_cast<unsigned char*>(&out[0]), capacity);
    out.resize(count);
    return out;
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

TEST(PrinterCharsetTest, StopsAtTheCapacity) {
    EXPECT_EQ(convert(std::string(2000, 'x')).size(), 1023u);
    EXPECT_EQ(convert(std::string(10, 'x'), 4), "xxxx");
}

}  // namespace
}  // namespace quilvane::testing
