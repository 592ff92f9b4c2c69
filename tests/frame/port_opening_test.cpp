// SPDX-License-Identifier: LGPL-2.1-or-later
// Opening the port: selection, the three identification queries, the column
// count; and the other functions of the port.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/model_text.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

const std::string kModelQuery = "\x1D\x49\x43";
const std::string kVersionQuery = "\x1D\x49\x41";
const std::string kDateQuery = "\x1D\x49\x44";

class PortOpeningTest : public LibraryTest {
  protected:
    // A serial-kind recording device answering the three queries in turn.
    RecordingDevice& printerAnswering(const std::string& model, const std::string& version = "_V1",
                                      const std::string& date = "_2020") {
        RecordingDevice& device = useRecordingDevice();
        device.replies = {model + '\0', version + '\0', date + '\0'};
        return device;
    }
};

struct ModelCase {
    const char* name;
    std::string reply;
    int columns;
};

class ModelColumnsTest : public PortOpeningTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelColumnsTest, SetsBothColumnCounts) {
    printerAnswering(GetParam().reply);
    EXPECT_EQ(VEK_IniciaPorta("COM1"), 1);
    EXPECT_EQ(libraryState().lineColumns, GetParam().columns);
    EXPECT_EQ(libraryState().itemLineColumns, GetParam().columns);
    EXPECT_EQ(libraryState().portClosed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ModelColumnsTest,
    ::testing::Values(ModelCase{"Wide", "_GP-80300", 64}, ModelCase{"WideL", "_GP-L80160", 64},
                      ModelCase{"LeadAndTrailingBlanks", "XYZ_GP-L80160   ", 64},
                      ModelCase{"OtherCase", "_gp-80300", 48},
                      ModelCase{"NoUnderscore", "GP-80300", 48}, ModelCase{"Other", "_GP-5890", 48},
                      ModelCase{"NoReply", "", 48}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortOpeningTest, IdentifiesWithThreeQueriesInOrderAndStoresFirmware) {
    RecordingDevice& device = printerAnswering("_GP-80300", "_V2.0", "_2023-05-17");
    ASSERT_EQ(VEK_IniciaPorta("COM4"), 1);
    EXPECT_EQ(device.configures, std::vector<std::string>{"8N1"});
    EXPECT_EQ(device.opens, std::vector<std::string>{"COM4"});
    EXPECT_EQ(device.writes, (std::vector<std::string>{kModelQuery, kVersionQuery, kDateQuery}));
    EXPECT_STREQ(libraryState().firmwareVersion, "_V2.0");
    EXPECT_STREQ(libraryState().firmwareDate, "_2023-05-17");
}

TEST_F(PortOpeningTest, AFailedQueryWriteStopsIdentificationButTheOpenSucceeds) {
    RecordingDevice& device = printerAnswering("_GP-80300");
    device.failWriteNumber = 2;  // the firmware version request
    EXPECT_EQ(VEK_IniciaPorta("COM1"), 1);
    EXPECT_EQ(device.writes.size(), 2u);
    EXPECT_EQ(libraryState().lineColumns, 48);
    EXPECT_EQ(libraryState().portClosed, 0);
}

TEST_F(PortOpeningTest, AFailedOpenLeavesTheStateAsItWas) {
    RecordingDevice& device = printerAnswering("_GP-80300");
    device.openResult = 1;
    EXPECT_EQ(VEK_IniciaPorta("COM1"), 0);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(libraryState().portClosed, 1);
    EXPECT_EQ(VEK_ImprimeTexto("x"), 0);
}

TEST_F(PortOpeningTest, AnotherModelBringsTheColumnsBackTo48) {
    printerAnswering("_GP-80300");
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    ASSERT_EQ(libraryState().lineColumns, 64);
    printerAnswering("_GP-5890");
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    EXPECT_EQ(libraryState().lineColumns, 48);
}

TEST_F(PortOpeningTest, LogsTheOpenWithItsQueriesInside) {
    printerAnswering("_GP-80300");
    VEK_HabilitarLog(1);
    ASSERT_EQ(VEK_IniciaPorta("COM1"), 1);
    std::vector<std::string> expected = {
        "Funcao: ZAL_IniciaPorta, Parametro(s) COM1",
        "Funcao: ZAL_LeModelo, Parametro(s) ",
        "Funcao: ZAL_LeModelo, Retorno: 1",
        "Funcao: ZAL_LeVersaoFirmware, Parametro(s) ",
        "Funcao: ZAL_LeVersaoFirmware, Retorno: 1",
        "Funcao: ZAL_LeDataVersaoFirmware, Parametro(s) ",
        "Funcao: ZAL_LeDataVersaoFirmware, Retorno: 1",
        "Funcao: ZAL_IniciaPorta, Retorno: 1",
    };
    EXPECT_EQ(logRecords(), expected);
}

// ---- The queries on their own ---------------------------------------------------

struct QueryCase {
    const char* name;
    int(QUILVANE_CALL* function)(char*);
    std::string reply;
    std::string expected;
};

class QueryRewriteTest : public PortOpeningTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryRewriteTest, ReadsTheReplyAndRewritesIt) {
    RecordingDevice& device = useRecordingDevice();
    device.replies = {GetParam().reply + '\0'};
    char buffer[51] = {};
    EXPECT_EQ(GetParam().function(buffer), 1);
    EXPECT_EQ(std::string(buffer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QueryRewriteTest,
    ::testing::Values(
        QueryCase{"Model", VEK_LeModelo, "_GP-80300", "_GP-80300"},
        QueryCase{"ZalModelRenamed", ZAL_LeModelo, "_GP-80300", "Halvo-90"},
        QueryCase{"ZalModelOther", ZAL_LeModelo, "_GP-80300X", "_GP-80300X"},
        QueryCase{"VersionRenamed", VEK_LeVersaoFirmware, "_V1.3AC", "1.0AQ"},
        QueryCase{"ZalVersionRenamed", ZAL_LeVersaoFirmware, "_V1.3AC", "1.0AQ"},
        QueryCase{"VersionLonger", VEK_LeVersaoFirmware, "_V1.3ACX", "_V1.3ACX"},
        QueryCase{"Date14LosesFour", VEK_LeDataVersaoFirmware, "_DT_2023-05-17", "2023-05-17"},
        QueryCase{"Date13Unchanged", VEK_LeDataVersaoFirmware, "_DT2023-05-17", "_DT2023-05-17"},
        QueryCase{"Date15Unchanged", VEK_LeDataVersaoFirmware, "_DT__2023-05-17",
                  "_DT__2023-05-17"},
        QueryCase{"ZalDate", ZAL_LeDataVersaoFirmware, "_DT_2023-05-17", "2023-05-17"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortOpeningTest, QuerySendsGsIAndStoresAtMostFiftyBytesWithoutAddingAZero) {
    RecordingDevice& device = useRecordingDevice();
    device.replies = {std::string(80, 'R')};
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    buffer[63] = '\0';
    EXPECT_EQ(VEK_LeModelo(buffer), 1);
    EXPECT_EQ(device.writes, std::vector<std::string>{kModelQuery});
    EXPECT_EQ(std::string(buffer), std::string(50, 'R') + std::string(13, '#'));
}

TEST_F(PortOpeningTest, QueryWhoseWriteFailsLeavesTheBufferAlone) {
    RecordingDevice& device = useRecordingDevice();
    device.failWriteNumber = 1;
    device.replies = {"_X"};
    char buffer[51] = "before";
    EXPECT_EQ(VEK_LeVersaoFirmware(buffer), 0);
    EXPECT_STREQ(buffer, "before");
    EXPECT_EQ(device.reads, 0);
}

TEST_F(PortOpeningTest, QueriesBeforeAnyOpenFailAtTheUnopenedSerialPort) {
    char buffer[51] = {};
    EXPECT_EQ(VEK_LeModelo(buffer), 0);
    EXPECT_EQ(VEK_LeModelo(nullptr), 0);
}

TEST_F(PortOpeningTest, EntryLineShowsTheBufferAsItWasEvenWithoutAZero) {
    RecordingDevice& device = useRecordingDevice();
    device.replies = {"_NEW"};
    VEK_HabilitarLog(1);
    char buffer[51];
    std::memset(buffer, 'o', sizeof buffer);  // no zero anywhere
    EXPECT_EQ(VEK_LeModelo(buffer), 1);
    EXPECT_EQ(logRecords()[0], "Funcao: ZAL_LeModelo, Parametro(s) " + std::string(50, 'o'));
}

// ---- Model text ---------------------------------------------------------------------

TEST(ModelText, KeepFromUnderscoreAndTrimSpaces) {
    struct Case {
        const char* in;
        const char* kept;
        const char* trimmed;
    } cases[] = {
        {"ABC_GP-80300  ", "_GP-80300  ", "_GP-80300"},
        {"no underscore", "", ""},
        {"_", "_", "_"},
        {"a_b_c", "_b_c", "_b_c"},
        {"x_   ", "_   ", "_"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char text[64] = {};
        std::strcpy(text, c.in);
        std::size_t oldLength = std::strlen(text);
        keepFromUnderscore(text);
        EXPECT_STREQ(text, c.kept) << c.in;
        for (std::size_t i = std::strlen(text); i < oldLength; ++i) EXPECT_EQ(text[i], 0) << c.in;
        trimSpaces(text);
        EXPECT_STREQ(text, c.trimmed) << c.in;
    }
    char blanks[] = "   ";
    trimSpaces(blanks);
    EXPECT_STREQ(blanks, "");
    char tabs[] = "\t_A\t ";
    trimSpaces(tabs);
    EXPECT_STREQ(tabs, "\t_A\t");
}

TEST(ModelText, UnderscoreBeyondTheFirst200CharactersIsNotFound) {
    std::string text = std::string(200, 'x') + "_GP";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    keepFromUnderscore(buffer.data());
    EXPECT_STREQ(buffer.data(), "");
}

// ---- Plain text, version, baud, close -------------------------------------------------

TEST_F(PortOpeningTest, ImprimeTextoSendsTheTextUnchangedInOneWrite) {
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeTexto("Ol\xE1\n\x1B@"), 1);
    EXPECT_EQ(ZAL_ImprimeTexto(""), 1);
    EXPECT_EQ(device.writes, (std::vector<std::string>{"Ol\xE1\n\x1B@", ""}));
    device.failWriteNumber = 3;
    EXPECT_EQ(VEK_ImprimeTexto("fails"), 0);
}

TEST_F(PortOpeningTest, GatedFunctionSendsNothingBeforeAnOpen) {
    RecordingDevice& device = useRecordingDevice();
    EXPECT_EQ(VEK_ImprimeTexto("x"), 0);
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(PortOpeningTest, VersaoLibWritesExactlyNineBytesWithThePortClosed) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(VEK_VersaoLib(buffer), 1);
    EXPECT_EQ(std::string(buffer, 12), std::string("01.00.00\0###", 12));
    EXPECT_EQ(ZAL_VersaoLib(buffer), 1);
}

TEST_F(PortOpeningTest, FechaPortaClosesAndKeepsTheGateOpen) {
    EXPECT_EQ(VEK_FechaPorta(), 1);  // never opened
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(ZAL_FechaPorta(), 1);
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(libraryState().portClosed, 0);
}

TEST_F(PortOpeningTest, BaudRateIsTakenUnvalidatedAndCheckedAtTheNextSerialOpen) {
    EXPECT_EQ(VEK_ConfiguraTaxaSerial(14400), 1);
    EXPECT_EQ(libraryState().baudRate, 14400);
    StdoutCapture out;
    EXPECT_EQ(VEK_IniciaPorta("COM1"), 0);
    EXPECT_EQ(out.text(), "invalid baudrate\n");
    EXPECT_EQ(ZAL_ConfiguraTaxaSerial(9600), 1);
    EXPECT_EQ(libraryState().baudRate, 9600);
}

TEST_F(PortOpeningTest, NullTextsAreEmptyTexts) {
    RecordingDevice& device = openRecordingDevice();
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_ImprimeTexto(nullptr), 1);
    EXPECT_EQ(device.writes, std::vector<std::string>{""});
    EXPECT_EQ(logRecords()[0], "Funcao: ZAL_ImprimeTexto, Parametro(s) ");
}

// A device that throws stands for any failure deep inside a call.
class ThrowingDevice : public RecordingDevice {
  public:
    int write(const unsigned char*, int) override { throw std::runtime_error("boom"); }
};

TEST_F(PortOpeningTest, NoExceptionReachesTheHost) {
    libraryState().currentDevice = std::make_unique<ThrowingDevice>();
    libraryState().portClosed = 0;
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_ImprimeTexto("x"), 0);
    EXPECT_EQ(logRecords().back(), "Funcao: ZAL_ImprimeTexto, Retorno: 0");
}

}  // namespace
}  // namespace quilvane::testing
