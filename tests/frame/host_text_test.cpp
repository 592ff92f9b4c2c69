// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's text and the printer's code page (CodificacaoTexto,
// PaginaCodigo), and where diagnostics go (Diagnosticos).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "broken_utf8.h"
#include "frame/code_pages.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

const int kPages[] = {437, 850, 858, 860, 1252};

std::string convert(TextEncoding encoding, int page, const std::string& text) {
    HostTextConverter converter(encoding, page);
    std::string out;
    for (char c : text) converter.put(static_cast<unsigned char>(c), out);
    converter.finish(out);
    return out;
}

struct ConversionCase {
    const char* name;
    TextEncoding encoding;
    int page;
    std::string text;
    std::string printed;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, GivesThePagesBytes) {
    EXPECT_EQ(convert(GetParam().encoding, GetParam().page, GetParam().text), GetParam().printed);
}

// "Café com pão – 10€" in UTF-8 and in Windows-1252.
const std::string kCafeUtf8 = "Caf\xC3\xA9 com p\xC3\xA3o \xE2\x80\x93 10\xE2\x82\xAC";
const std::string kCafe1252 = "Caf\xE9 com p\xE3o \x96 10\x80";

INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionTest,
    ::testing::Values(
        // Each page: the dash is on none of them, the euro on 858 and 1252.
        ConversionCase{"Utf8On850", TextEncoding::Utf8, 850, kCafeUtf8, "Caf\x82 com p\xC6o ? 10?"},
        ConversionCase{"Utf8On858", TextEncoding::Utf8, 858, kCafeUtf8,
                       "Caf\x82 com p\xC6o ? 10\xD5"},
        ConversionCase{"Utf8On860", TextEncoding::Utf8, 860, kCafeUtf8, "Caf\x82 com p\x84o ? 10?"},
        ConversionCase{"Utf8On437", TextEncoding::Utf8, 437, kCafeUtf8, "Caf\x82 com p?o ? 10?"},
        ConversionCase{"Utf8On1252", TextEncoding::Utf8, 1252, kCafeUtf8, kCafe1252},
        ConversionCase{"Cp1252On850", TextEncoding::Cp1252, 850, kCafe1252,
                       "Caf\x82 com p\xC6o ? 10?"},
        ConversionCase{"Cp1252On860", TextEncoding::Cp1252, 860, kCafe1252,
                       "Caf\x82 com p\x84o ? 10?"},
        ConversionCase{"Cp1252On858", TextEncoding::Cp1252, 858, kCafe1252,
                       "Caf\x82 com p\xC6o ? 10\xD5"},
        ConversionCase{"Cp1252On1252", TextEncoding::Cp1252, 1252, kCafe1252, kCafe1252},
        // Portuguese capitals on 860, where 850 and 860 differ.
        ConversionCase{"CapitalsOn860", TextEncoding::Utf8, 860, "\xC3\x83\xC3\x95\xC3\x94\xC3\x87",
                       "\x8E\x99\x8C\x80"},
        ConversionCase{"CapitalsOn850", TextEncoding::Utf8, 850, "\xC3\x83\xC3\x95\xC3\x94\xC3\x87",
                       "\xC7\xE5\xE2\x80"},
        // ASCII and the control bytes pass; nothing is added.
        ConversionCase{"AsciiAndControls", TextEncoding::Utf8, 850, "A\x1B\x45\x01z\n",
                       "A\x1B\x45\x01z\n"},
        ConversionCase{"Empty", TextEncoding::Utf8, 850, "", ""},
        // Malformed UTF-8: one "?" per broken sequence, never a byte of it.
        ConversionCase{"LeadAtTheEnd", TextEncoding::Utf8, 850, "ab\xC3", "ab?"},
        ConversionCase{"LeadBeforeAscii", TextEncoding::Utf8, 850,
                       "\xC3"
                       "A",
                       "?A"},
        ConversionCase{"CutThreeByte", TextEncoding::Utf8, 850, "\xE2\x82x", "?x"},
        ConversionCase{"StrayContinuation", TextEncoding::Utf8, 850, "\xA9x", "?x"},
        ConversionCase{"Overlong", TextEncoding::Utf8, 850, "\xC0\xAF", "??"},
        ConversionCase{"OverlongThreeByte", TextEncoding::Utf8, 850, "\xE0\x80\xAF", "???"},
        ConversionCase{"Surrogate", TextEncoding::Utf8, 850, "\xED\xA0\x80", "???"},
        ConversionCase{"AboveUnicode", TextEncoding::Utf8, 850, "\xF4\x90\x80\x80", "????"},
        ConversionCase{"NeverUsedByte", TextEncoding::Utf8, 850, "\xFF", "?"},
        ConversionCase{"LeadThenLead", TextEncoding::Utf8, 850, "\xC3\xC3\xA9", "?\x82"},
        // Valid but on no page: an emoji, a C1 control.
        ConversionCase{"FourByteCharacter", TextEncoding::Utf8, 850, "\xF0\x9F\x98\x80!", "?!"},
        ConversionCase{"C1Control", TextEncoding::Utf8, 850, "\xC2\x85", "?"},
        // Windows-1252's undefined bytes.
        ConversionCase{"Cp1252Undefined", TextEncoding::Cp1252, 850, "\x81\x8D\x8F\x90\x9D",
                       "?????"},
        ConversionCase{"Unchanged", TextEncoding::Unchanged, 860, kCafeUtf8, kCafeUtf8}),
    [](const auto& info) { return std::string(info.param.name); });

class BrokenUtf8Test : public ::testing::TestWithParam<BrokenUtf8Case> {};

// Each "?" is told to the hook first, with the bytes it stands for.
TEST_P(BrokenUtf8Test, EachMaximalPartIsOneQuestionMark) {
    const BrokenUtf8Case& c = GetParam();
    HostTextConverter converter(TextEncoding::Utf8, 850);
    std::string out;
    std::vector<std::string> parts;
    converter.onMissing([&](const unsigned char* bytes, std::size_t count, bool whole) {
        parts.emplace_back(reinterpret_cast<const char*>(bytes), count);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(out.size(), c.printed.find('?', out.size()));
    });
    for (char byte : c.text) converter.put(static_cast<unsigned char>(byte), out);
    converter.finish(out);
    EXPECT_EQ(out, c.printed);
    EXPECT_EQ(parts, c.parts);
}

INSTANTIATE_TEST_SUITE_P(Sequences, BrokenUtf8Test, ::testing::ValuesIn(brokenUtf8Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePageTest, EveryPrintableByteOfEachPageComesBackFromItsCharacter) {
    for (int page : kPages) {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            std::uint32_t character = codePageCharacter(page, static_cast<unsigned char>(byte));
            if (character == 0) continue;  // undefined on this page
            EXPECT_EQ(codePageByte(page, character), byte) << page << " " << byte;
        }
    }
}

TEST(CodePageTest, TableNumbersOfEscT) {
    EXPECT_EQ(codePageTableNumber(437), 0);
    EXPECT_EQ(codePageTableNumber(850), 2);
    EXPECT_EQ(codePageTableNumber(860), 3);
    EXPECT_EQ(codePageTableNumber(1252), 16);
    EXPECT_EQ(codePageTableNumber(858), 19);
    EXPECT_EQ(codePageTableNumber(852), -1);
}

#ifndef _WIN32
// The library's tables against the C library's converters.
TEST(CodePageTest, TablesAgreeWithIconvLinux) {
    for (int page : kPages) {
        std::string name = "CP" + std::to_string(page);
        iconv_t cd = iconv_open("UTF-32LE", name.c_str());
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[8] = {};
            char* inPointer = &in;
            char* outPointer = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            std::size_t done = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
            std::uint32_t expected = done == static_cast<std::size_t>(-1)
                                         ? 0
                                         : out[0] | (out[1] << 8) | (out[2] << 16) |
                                               (static_cast<std::uint32_t>(out[3]) << 24);
            EXPECT_EQ(codePageCharacter(page, static_cast<unsigned char>(byte)), expected)
                << name << " byte " << byte;
        }
        iconv_close(cd);
    }
}
#endif

class HostTextTest : public LibraryTest {};

TEST_F(HostTextTest, WithoutAnEncodingTextsGoOutUnchanged) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(VEK_ImprimeTexto(kCafeUtf8.c_str()), 1);
    ASSERT_EQ(VEK_ImprimeTextoTag(("<b>" + kCafeUtf8).c_str()), 1);
    std::string tagged = "\x1B\x45\x01" + kCafeUtf8;
    EXPECT_EQ(device.allBytes(), kCafeUtf8 + tagged);
}

TEST_F(HostTextTest, PlainAndFormattedTextConvertAndTheLogKeepsTheHostsBytes) {
    ASSERT_EQ(VEK_DefineOpcao("CodificacaoTexto", "utf-8"), 1);
    RecordingDevice& device = openRecordingDevice();
    VEK_HabilitarLog(1);
    ASSERT_EQ(VEK_ImprimeTexto("p\xC3\xA3o"), 1);
    ASSERT_EQ(VEK_FormataTX("Caf\xC3\xA9", 2, 0, 0, 0, 0), 1);
    std::vector<std::string> expected = {"p\xC6o",
                                         std::string("\x1B\x4D\x00", 3),
                                         std::string("\x1B\x2D\x00", 3),
                                         std::string("\x1D\x21\x00", 3),
                                         std::string("\x1B\x45\x00", 3),
                                         "Caf\x82"};
    EXPECT_EQ(device.writes, expected);
    std::vector<std::string> records = logRecords();
    ASSERT_GE(records.size(), 1u);
    EXPECT_EQ(records[0], "Funcao: ZAL_ImprimeTexto, Parametro(s) p\xC3\xA3o");
}

TEST_F(HostTextTest, TaggedTextConvertsItsTextButNotItsTagsOrBarcodeData) {
    ASSERT_EQ(VEK_DefineOpcao("CodificacaoTexto", "utf-8"), 1);
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "860"), 1);
    RecordingDevice& device = openRecordingDevice();
    // A character cut by a tag prints as "?"; the gathered barcode data stay
    // as sent (a refused barcode sends nothing, so the bytes after the tag
    // are the text's).
    ASSERT_EQ(VEK_ImprimeTextoTag("\xC3\xA3<b>\xC3<ce>\xC3\x95<ean13>\xC3\xA3</ean13>x\xC3"), 1);
    std::vector<std::string> expected = {"\x84", "\x1B\x45\x01", "?", "\x1B\x61\x01", "\x99", "x",
                                         "?"};
    EXPECT_EQ(device.writes, expected);
}

TEST_F(HostTextTest, RawBytesAndSymbolDataAreNeverConverted) {
    ASSERT_EQ(VEK_DefineOpcao("CodificacaoTexto", "cp1252"), 1);
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(VEK_ComandoTX("\xE9\x80", 2), 1);
    ASSERT_EQ(VEK_ImprimeCodigoBarrasQRCODE(0, 4, 0, 0, 1, "p\xE3o"), 1);
    ASSERT_GE(device.writes.size(), 2u);
    EXPECT_EQ(device.writes[0], "\xE9\x80");
    EXPECT_NE(device.allBytes().find("p\xE3o"), std::string::npos);
}

struct CodePageCase {
    const char* value;
    char table;
};

class CodePageSelectionTest : public LibraryTest,
                              public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePageSelectionTest, EachOpenSelectsTheNamedPageAfterTheQueries) {
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", GetParam().value), 1);
    RecordingDevice& device = useRecordingDevice();
    for (int open = 0; open < 2; ++open) {
        device.writes.clear();
        ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
        std::vector<std::string> expected = {"\x1D\x49\x43", "\x1D\x49\x41", "\x1D\x49\x44",
                                             std::string("\x1B\x74", 2) + GetParam().table};
        EXPECT_EQ(device.writes, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageSelectionTest,
                         ::testing::Values(CodePageCase{"437", 0}, CodePageCase{"850", 2},
                                           CodePageCase{"860", 3}, CodePageCase{"1252", 16},
                                           CodePageCase{"858", 19}),
                         [](const auto& info) { return std::string("Page") + info.param.value; });

TEST_F(HostTextTest, WithoutANamedPageTheOpenSendsOnlyTheQueries) {
    RecordingDevice& device = useRecordingDevice();
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    EXPECT_EQ(device.writes,
              (std::vector<std::string>{"\x1D\x49\x43", "\x1D\x49\x41", "\x1D\x49\x44"}));
    EXPECT_EQ(VEK_DefineOpcao("PaginaCodigo", "852"), 0);
    EXPECT_EQ(VEK_DefineOpcao("PaginaCodigo", "cp850"), 0);
    EXPECT_EQ(VEK_DefineOpcao("CodificacaoTexto", "latin9"), 0);
    device.writes.clear();
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    EXPECT_EQ(device.writes.size(), 3u);
}

// "pão" on a printer opened without a named page, which keeps 850: the new
// page has to reach the printer with the option, not at the next open.
TEST_F(HostTextTest, ANewPageIsSelectedAtOnceWhileAPortIsOpen) {
    const std::vector<std::string> queries = {"\x1D\x49\x43", "\x1D\x49\x41", "\x1D\x49\x44"};
    ASSERT_EQ(VEK_DefineOpcao("CodificacaoTexto", "utf-8"), 1);
    RecordingDevice& device = useRecordingDevice();
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    ASSERT_EQ(device.writes, queries);
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "860"), 1);
    ASSERT_EQ(VEK_ImprimeTexto("p\xC3\xA3o"), 1);
    // Naming the same page again selects it again: the printer may have
    // been reset in between.
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", " 860 "), 1);
    // A value the option does not take sends nothing.
    EXPECT_EQ(VEK_DefineOpcao("PaginaCodigo", "852"), 0);
    std::vector<std::string> expected = queries;
    for (const std::string& write :
         {std::string("\x1B\x74\x03"), std::string("p\x84o"), std::string("\x1B\x74\x03")})
        expected.push_back(write);
    EXPECT_EQ(device.writes, expected);

    // A page the printer did not take is not stored: the text goes on
    // converting to the page it has.
    device.failAllWrites = true;
    EXPECT_EQ(VEK_DefineOpcao("PaginaCodigo", "1252"), 0);
    EXPECT_EQ(libraryState().codePage, 860);
    EXPECT_EQ(device.writes.back(), std::string("\x1B\x74\x10"));

    // Once the port is closed the page waits for the next open.
    device.failAllWrites = false;
    ASSERT_EQ(VEK_FechaPorta(), 1);
    device.writes.clear();
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "437"), 1);
    EXPECT_TRUE(device.writes.empty());
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    expected = queries;
    expected.push_back(std::string("\x1B\x74\x00", 3));
    EXPECT_EQ(device.writes, expected);

    // So it does after an open that failed.
    device.openResult = 1;
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 0);
    device.writes.clear();
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "850"), 1);
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(HostTextTest, ConfigIniSetsTheEncodingAndThePage) {
    reload("CodificacaoTexto=UTF-8\r\nPaginaCodigo = 860\r\n");
    EXPECT_EQ(libraryState().hostTextEncoding, TextEncoding::Utf8);
    EXPECT_EQ(libraryState().codePage, 860);
    EXPECT_TRUE(libraryState().codePageSelected);
    reload("CodificacaoTexto=\nPaginaCodigo=850\n");
    EXPECT_EQ(libraryState().hostTextEncoding, TextEncoding::Unchanged);
    EXPECT_TRUE(libraryState().codePageSelected);
    reload(nullptr);
    EXPECT_FALSE(libraryState().codePageSelected);
}

// ---- Diagnostics -------------------------------------------------------------

struct DiagnosticsCase {
    const char* value;
    bool onStandardOutput;
    bool inLog;
};

class DiagnosticsTest : public LibraryTest,
                        public ::testing::WithParamInterface<DiagnosticsCase> {};

// A serial open with a rate the port refuses says so before touching the
// port; the call log is on in every case.
TEST_P(DiagnosticsTest, GoWhereTheOptionSays) {
    if (*GetParam().value) {
        ASSERT_EQ(VEK_DefineOpcao("Diagnosticos", GetParam().value), 1);
    }
    VEK_HabilitarLog(1);
    VEK_ConfiguraTaxaSerial(14400);
    std::string shown;
    {
        StdoutCapture capture;
        EXPECT_EQ(VEK_IniciaPorta("COM1"), 0);
        shown = capture.text();
    }
    EXPECT_EQ(shown, GetParam().onStandardOutput ? "invalid baudrate\n" : "");
    std::vector<std::string> expected = {"Funcao: ZAL_ConfiguraTaxaSerial, Parametro(s) 14400",
                                         "Funcao: ZAL_ConfiguraTaxaSerial, Retorno: 1",
                                         "Funcao: ZAL_IniciaPorta, Parametro(s) COM1"};
    if (GetParam().inLog) expected.push_back("invalid baudrate");
    expected.push_back("Funcao: ZAL_IniciaPorta, Retorno: 0");
    EXPECT_EQ(logRecords(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DiagnosticsTest,
    ::testing::Values(DiagnosticsCase{"", true, false}, DiagnosticsCase{"saida", true, false},
                      DiagnosticsCase{"log", false, true}, DiagnosticsCase{"nenhum", false, false}),
    [](const auto& info) { return std::string(*info.param.value ? info.param.value : "Default"); });

TEST_F(HostTextTest, DiagnosticsInTheLogAreOneRecordPerLineAndNothingWhileItIsOff) {
    ASSERT_EQ(VEK_DefineOpcao("Diagnosticos", "log"), 1);
    openRecordingDevice();
    {
        StdoutCapture capture;
        // The margin's two bytes are reported, each on a line of its own.
        ASSERT_EQ(VEK_ConfiguraCodigoBarras(50, 0, 0, 0, 300), 1);
        ASSERT_EQ(VEK_ImprimeCodigoBarrasCODE39("AB"), 1);
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_TRUE(logFiles().empty());
    VEK_HabilitarLog(1);
    ASSERT_EQ(VEK_ImprimeCodigoBarrasCODE39("AB"), 1);
    std::vector<std::string> records = logRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1], "BYTE BAIXO: 44");
    EXPECT_EQ(records[2], "BYTE ALTO: 1");
}

}  // namespace
}  // namespace quilvane::testing
