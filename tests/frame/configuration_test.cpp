// SPDX-License-Identifier: LGPL-2.1-or-later
// config.ini switches logging on at load.
#include "frame/configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/call_log.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

struct ConfigCase {
    const char* name;
    const char* content;
    int logEnabled;
};

class ConfigurationTest : public LibraryTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigurationTest, DecidesLoggingAtLoad) {
    reload(GetParam().content);
    EXPECT_EQ(logEnabled() ? 1 : 0, GetParam().logEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigurationTest,
    ::testing::Values(ConfigCase{"On", "GeraArqLog=1\n", 1},
                      ConfigCase{"OnWithBlanks", "GeraArqLog = 1\r\n", 1},
                      ConfigCase{"OnlyFirstCharacterCounts", "GeraArqLog=10\n", 1},
                      ConfigCase{"AmongOtherLines", "[Config]\nPorta=COM1\nGeraArqLog=1\n", 1},
                      ConfigCase{"TextBeforeKeyAndEquals", "x GeraArqLog abc= 1\n", 1},
                      ConfigCase{"Zero", "GeraArqLog=0\n", 0},
                      ConfigCase{"EmptyValue", "GeraArqLog=\n", 0},
                      ConfigCase{"LowerCaseKey", "geraarqlog=1\n", 0},
                      ConfigCase{"FirstLineWithEqualsDecides", "GeraArqLog=0\nGeraArqLog=1\n", 0},
                      ConfigCase{"KeyWithoutEqualsThenOn", "; GeraArqLog\nGeraArqLog=1\n", 1},
                      ConfigCase{"AfterAByteOrderMark", "\xEF\xBB\xBFGeraArqLog=1\r\n", 1},
                      ConfigCase{"NoFile", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, LoadSetsTheDefaults) {
    libraryState().cutFeedLines = 9;
    libraryState().portClosed = 0;
    libraryState().lineColumns = 64;
    libraryState().firmwareVersion[0] = 'x';
    reload("");
    LibraryState& state = libraryState();
    EXPECT_EQ(state.cutFeedLines, 3);
    EXPECT_EQ(state.cutterEnabled, 1);
    EXPECT_EQ(state.drawerMode, 0);
    EXPECT_EQ(state.portClosed, 1);
    EXPECT_EQ(state.lineColumns, 48);
    EXPECT_EQ(state.itemLineColumns, 48);
    EXPECT_EQ(state.baudRate, 19200);
    EXPECT_STREQ(state.serialMode, "8N1");
    EXPECT_EQ(state.firmwareVersion[0], 0);
    EXPECT_EQ(state.currentDevice->kind(), 0);
}

// Lines are read whole: the end of a long comment is no setting of its own,
// and a line longer than 511 bytes is passed over whatever it holds. The
// line after it is read.
TEST_F(LibraryTest, ALineLongerThan511BytesIsIgnoredWhole) {
    reload(("#" + std::string(510, 'x') + "EsperaResposta=curta\n" + std::string(600, 'x') +
            "GeraArqLog=1\r\nTempoConexao=7\n")
               .c_str());
    EXPECT_FALSE(libraryState().shortReplyWaits);
    EXPECT_EQ(logEnabled() ? 1 : 0, 0);
    EXPECT_EQ(libraryState().connectTimeoutMs, 7);
}

TEST_F(LibraryTest, OnlyTheFirstMegabyteIsRead) {
    // The key's line ends exactly at the limit: still read.
    const std::string key = "GeraArqLog=1\n";
    std::string filler(static_cast<std::size_t>(kConfigurationLimit) - key.size(), '\n');
    reload((filler + key).c_str());
    EXPECT_EQ(logEnabled() ? 1 : 0, 1);
    // The same key starting right after the first megabyte is never seen.
    reload((filler + std::string(key.size(), '\n') + key).c_str());
    EXPECT_EQ(logEnabled() ? 1 : 0, 0);
}

}  // namespace
}  // namespace quilvane::testing
