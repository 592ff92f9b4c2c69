// SPDX-License-Identifier: LGPL-2.1-or-later
// The call log: records, their format and when they are written.
#include "frame/call_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "library_fixture.h"
#include "platform/platform.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

class CallLogTest : public LibraryTest {};

TEST_F(CallLogTest, NoLogFileWhileLoggingIsOff) {
    openRecordingDevice();
    VEK_ImprimeTexto("abc");
    VEK_FechaPorta();
    char version[9] = {};
    VEK_VersaoLib(version);
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(CallLogTest, OneCallWritesEntryAndResultRecordsEndingInCrLfCr) {
    openRecordingDevice();
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_ImprimeTexto("Hello"), 1);

    ASSERT_EQ(logFiles().size(), 1u);
    std::regex name(R"(quilvane_\d\d_\d\d_\d{4}\.log)");
    EXPECT_TRUE(std::regex_match(logFiles()[0], name)) << logFiles()[0];

    std::regex record(
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d Funcao: ZAL_ImprimeTexto, Parametro\(s\) Hello\r\n\r)"
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d Funcao: ZAL_ImprimeTexto, Retorno: 1\r\n\r)");
    EXPECT_TRUE(std::regex_match(logContents(), record)) << logContents();
}

TEST_F(CallLogTest, FileNameIsDayMonthFourDigitYear) {
    EXPECT_EQ(logFileName(5, 1, 2024), "quilvane_05_01_2024.log");
}

TEST_F(CallLogTest, BothFamiliesLogTheZalNameAndGatedFailuresLogZero) {
    useRecordingDevice();  // port never opened: the gate is shut
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_ImprimeTexto("x"), 0);
    EXPECT_EQ(ZAL_ImprimeTexto("y"), 0);
    EXPECT_EQ(VEK_FechaPorta(), 1);
    std::vector<std::string> expected = {
        "Funcao: ZAL_ImprimeTexto, Parametro(s) x",
        "Funcao: ZAL_ImprimeTexto, Retorno: 0",
        "Funcao: ZAL_ImprimeTexto, Parametro(s) y",
        "Funcao: ZAL_ImprimeTexto, Retorno: 0",
        "Funcao: ZAL_FechaPorta",
        "Funcao: ZAL_FechaPorta, Retorno: 1",
    };
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(CallLogTest, TheSwitchItselfLeavesNoRecord) {
    openRecordingDevice();
    EXPECT_EQ(VEK_HabilitarLog(7), 1);
    EXPECT_EQ(ZAL_HabilitarLog(0), 1);
    EXPECT_TRUE(logFiles().empty());
    VEK_HabilitarLog(1);
    VEK_ConfiguraTaxaSerial(9600);
    VEK_HabilitarLog(0);
    VEK_ConfiguraTaxaSerial(4800);
    std::vector<std::string> expected = {"Funcao: ZAL_ConfiguraTaxaSerial, Parametro(s) 9600",
                                         "Funcao: ZAL_ConfiguraTaxaSerial, Retorno: 1"};
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(CallLogTest, LongAndFormatLikeParametersAreLoggedWholeAsData) {
    openRecordingDevice();
    VEK_HabilitarLog(1);
    std::string text(20000, 'A');
    text += "%s%n%d";
    EXPECT_EQ(VEK_ImprimeTexto(text.c_str()), 1);
    ASSERT_EQ(logRecords().size(), 2u);
    EXPECT_EQ(logRecords()[0], "Funcao: ZAL_ImprimeTexto, Parametro(s) " + text);
}

TEST_F(CallLogTest, UnwritableLogDropsTheRecordAndTheCallGoesOn) {
    RecordingDevice& device = openRecordingDevice();
    // A directory stands where the day's log file would be.
    platform::LocalTime now = platform::localTimeNow();
    std::filesystem::create_directory(logFileName(now.day, now.month, now.year));
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_ImprimeTexto("still printed"), 1);
    EXPECT_EQ(device.allBytes(), "still printed");
}

}  // namespace
}  // namespace quilvane::testing
