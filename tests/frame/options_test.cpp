// SPDX-License-Identifier: LGPL-2.1-or-later
// Options by name: VEK_DefineOpcao, the config.ini keys and the docs page, all
// from the one table.
#include "frame/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "frame/call_log.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

struct DefineCase {
    const char* name;
    const char* option;
    const char* value;
    int result;
    int timeout;  // TempoConexao afterwards; it starts at 1234
};

class DefineOpcaoTest : public LibraryTest, public ::testing::WithParamInterface<DefineCase> {};

TEST_P(DefineOpcaoTest, SetsAValidValueAndLeavesEverythingElse) {
    libraryState().connectTimeoutMs = 1234;
    EXPECT_EQ(VEK_DefineOpcao(GetParam().option, GetParam().value), GetParam().result);
    EXPECT_EQ(libraryState().connectTimeoutMs, GetParam().timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DefineOpcaoTest,
    ::testing::Values(DefineCase{"Milliseconds", "TempoConexao", "5000", 1, 5000},
                      DefineCase{"Zero", "TempoConexao", "0", 1, 0},
                      DefineCase{"BlanksAround", "TempoConexao", "  250 ", 1, 250},
                      DefineCase{"Largest", "TempoConexao", "2147483647", 1, 2147483647},
                      DefineCase{"TooLarge", "TempoConexao", "2147483648", 0, 1234},
                      DefineCase{"Negative", "TempoConexao", "-1", 0, 1234},
                      DefineCase{"Sign", "TempoConexao", "+5", 0, 1234},
                      DefineCase{"Empty", "TempoConexao", "", 0, 1234},
                      DefineCase{"TrailingLetters", "TempoConexao", "12ms", 0, 1234},
                      DefineCase{"NullValue", "TempoConexao", nullptr, 0, 1234},
                      DefineCase{"NameCaseCounts", "tempoconexao", "5", 0, 1234},
                      DefineCase{"UnknownName", "GeraArqLog", "1", 0, 1234},
                      DefineCase{"NullName", nullptr, "5", 0, 1234}),
    [](const auto& info) { return std::string(info.param.name); });

// LarguraPapel takes 80 or 58, by VEK_DefineOpcao or config.ini; anything
// else leaves the paper as it was, and not chosen.
TEST_F(LibraryTest, LarguraPapelTakes80Or58) {
    struct Case {
        const char* value;
        int result, dots;
    };
    for (const Case& c : {Case{"58", 1, 384}, Case{" 80 ", 1, 576}, Case{"57", 0, 576},
                          Case{"58mm", 0, 576}, Case{"", 0, 576}, Case{"080", 0, 576}}) {
        libraryState().paperDots = 576;
        libraryState().paperWidthSet = false;
        EXPECT_EQ(VEK_DefineOpcao("LarguraPapel", c.value), c.result) << c.value;
        EXPECT_EQ(libraryState().paperDots, c.dots) << c.value;
        EXPECT_EQ(libraryState().paperWidthSet, c.result == 1) << c.value;
    }
    reload("LarguraPapel = 58\r\n");
    EXPECT_EQ(libraryState().paperDots, 384);
    EXPECT_TRUE(libraryState().paperWidthSet);
    reload("LarguraPapel=60\n");
    EXPECT_EQ(libraryState().paperDots, 576);
    EXPECT_FALSE(libraryState().paperWidthSet);
}

TEST_F(LibraryTest, DefineOpcaoNeedsNoOpenPortAndLogsLikeTheOthers) {
    VEK_HabilitarLog(1);
    EXPECT_EQ(ZAL_DefineOpcao("TempoConexao", "900"), 1);
    EXPECT_EQ(VEK_DefineOpcao("Nada", "1"), 0);
    EXPECT_EQ(libraryState().connectTimeoutMs, 900);
    std::vector<std::string> expected = {
        "Funcao: ZAL_DefineOpcao, Parametro(s) TempoConexao, 900",
        "Funcao: ZAL_DefineOpcao, Retorno: 1",
        "Funcao: ZAL_DefineOpcao, Parametro(s) Nada, 1",
        "Funcao: ZAL_DefineOpcao, Retorno: 0",
    };
    EXPECT_EQ(logRecords(), expected);
}

struct ConfigOptionCase {
    const char* name;
    const char* content;
    int timeout;
    int logEnabled;
};

// A line of 511 bytes before its line end, and one of 512.
const std::string kLongestLine = "TempoConexao=" + std::string(494, ' ') + "5000\r\n";
const std::string kLineOneByteTooLong = "TempoConexao=" + std::string(495, ' ') + "5000\n";

class ConfigOptionTest : public LibraryTest,
                         public ::testing::WithParamInterface<ConfigOptionCase> {};

TEST_P(ConfigOptionTest, ReadAtLoad) {
    libraryState().connectTimeoutMs = 1234;  // load brings back the default first
    reload(GetParam().content);
    EXPECT_EQ(libraryState().connectTimeoutMs, GetParam().timeout);
    EXPECT_EQ(logEnabled() ? 1 : 0, GetParam().logEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigOptionTest,
    ::testing::Values(
        ConfigOptionCase{"Set", "TempoConexao=5000\n", 5000, 0},
        ConfigOptionCase{"BlanksAndCrLf", "  TempoConexao = 750 \r\n", 750, 0},
        ConfigOptionCase{"BesideGeraArqLog", "GeraArqLog=1\r\nTempoConexao=300\r\n", 300, 1},
        ConfigOptionCase{"LastValidLineWins",
                         "TempoConexao=100\nTempoConexao=x\nTempoConexao=200\n", 200, 0},
        ConfigOptionCase{"InvalidKeepsDefault", "TempoConexao=soon\n", 0, 0},
        ConfigOptionCase{"KeyCaseCounts", "tempoconexao=5\n", 0, 0},
        ConfigOptionCase{"KeyMustBeWhole", "XTempoConexao=5\nTempoConexaoX=6\n", 0, 0},
        ConfigOptionCase{"WithoutEquals", "TempoConexao 5\n", 0, 0},
        ConfigOptionCase{"LastLineWithoutLineEnd", "TempoConexao=42", 42, 0},
        // Notepad's UTF-8 starts the file with a byte order mark; only there
        // is it skipped.
        ConfigOptionCase{"AfterAByteOrderMark", "\xEF\xBB\xBFTempoConexao=5000\r\n", 5000, 0},
        ConfigOptionCase{"ByteOrderMarkOnlyAtTheStart",
                         "TempoConexao=9\n\xEF\xBB\xBFTempoConexao=5000\n", 9, 0},
        // 511 bytes before the line end are a line; one more is too long.
        ConfigOptionCase{"LongestLine", kLongestLine.c_str(), 5000, 0},
        ConfigOptionCase{"LineOneByteTooLong", kLineOneByteTooLong.c_str(), 0, 0},
        ConfigOptionCase{"NoFile", nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// docs/options.md has a row for every option of the table, naming its type,
// its default ("(empty)" for none) and its config.ini key:
// "| `Name` | type | default | `Key` |".
TEST(OptionsPageTest, ListsEveryOptionOfTheTable) {
    std::string page = readFile(QUILVANE_OPTIONS_PAGE);
    ASSERT_FALSE(page.empty()) << QUILVANE_OPTIONS_PAGE;
    std::size_t count = 0;
    const OptionDefinition* table = optionTable(count);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        const char* shownDefault = *table[i].defaultValue ? table[i].defaultValue : "(empty)";
        std::string row = std::string("| `") + table[i].name + "` | " +
                          optionTypeName(table[i].type) + " | " + shownDefault + " | `" +
                          table[i].configKey + "` |";
        EXPECT_NE(page.find(row), std::string::npos) << row;
    }
}

// What the options set, to compare two settings by.
auto optionFields(const LibrarySettings& s) {
    return std::make_tuple(s.connectTimeoutMs, s.hostTextEncoding, s.codePage, s.shortReplyWaits,
                           s.diagnostics, s.paperDots, s.confirmReceipts, s.automaticStatus);
}

// The table's default texts (those the docs show) are the settings the
// library starts with: reading one leaves the fresh settings as they are.
TEST(OptionDefaultsTest, TheTableShowsTheSettingsDefaults) {
    std::size_t count = 0;
    const OptionDefinition* table = optionTable(count);
    for (std::size_t i = 0; i < count; ++i) {
        LibraryState state;
        ASSERT_TRUE(table[i].read(state, table[i].defaultValue)) << table[i].name;
        EXPECT_EQ(optionFields(state), optionFields(LibrarySettings{})) << table[i].name;
    }
}

}  // namespace
}  // namespace quilvane::testing
