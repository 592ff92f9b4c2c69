// SPDX-License-Identifier: LGPL-2.1-or-later
// Formatting, cutter, drawer and raw commands, byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

using namespace std::string_literals;

using Writes = std::vector<std::string>;

struct CommandCase {
    const char* name;
    std::function<void()> setup;
    std::function<int()> call;
    int result;
    Writes writes;
};

class CommandFunctionsTest : public LibraryTest {};

TEST_F(CommandFunctionsTest, SendTheirCommands) {
    const Writes fourFeeds = {"\r", "\n", "\r", "\n", "\r", "\n", "\r", "\n"};
    auto feeds = [](int pairs) {
        Writes w;
        for (int i = 0; i < pairs; ++i) {
            w.push_back("\r");
            w.push_back("\n");
        }
        return w;
    };
    auto plus = [](Writes a, const Writes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const CommandCase cases[] = {
        {"format all on",
         [] {},
         [] { return VEK_FormataTX("Hi", 2, 9, 1, 1, 1); },
         1,
         {"\x1B\x4D\x00"s, "\x1B\x2D\x01", "\x1D\x21\x10", "\x1D\x21\x20", "\x1B\x45\x01", "Hi"}},
        {"format all off",
         [] {},
         [] { return VEK_FormataTX("Hi", 0, 0, 0, 0, 0); },
         1,
         {"\x1B\x4D\x01", "\x1B\x2D\x00"s, "\x1D\x21\x00"s, "\x1B\x45\x00"s, "Hi"}},
        {"format font 1 is font B",
         [] {},
         [] { return ZAL_FormataTX("", 1, 0, 2, 2, 2); },
         1,
         {"\x1B\x4D\x01", "\x1B\x2D\x00"s, "\x1D\x21\x00"s, "\x1B\x45\x00"s, ""}},
        {"full cut with default feed", [] {}, [] { return VEK_AcionaGuilhotina(1); }, 1,
         plus(fourFeeds, {"\x1D\x56\x00"s})},
        {"partial cut for 0", [] {}, [] { return VEK_AcionaGuilhotina(0); }, 1,
         plus(fourFeeds, {"\x1D\x56\x01"})},
        {"partial cut for 2", [] {}, [] { return ZAL_AcionaGuilhotina(2); }, 1,
         plus(fourFeeds, {"\x1D\x56\x01"})},
        {"feed lines 0", [] { VEK_LinhasGuilhotina("0"); }, [] { return VEK_AcionaGuilhotina(1); },
         1, plus(feeds(1), {"\x1D\x56\x00"s})},
        {"feed lines without digits", [] { VEK_LinhasGuilhotina("abc"); },
         [] { return VEK_AcionaGuilhotina(1); }, 1, plus(feeds(1), {"\x1D\x56\x00"s})},
        {"feed lines -1",
         [] { VEK_LinhasGuilhotina("-1"); },
         [] { return VEK_AcionaGuilhotina(1); },
         1,
         {"\x1D\x56\x00"s}},
        {"feed lines with blanks and a tail", [] { ZAL_LinhasGuilhotina("  2x"); },
         [] { return VEK_AcionaGuilhotina(1); }, 1, plus(feeds(3), {"\x1D\x56\x00"s})},
        {"cutter configured off with 2",
         [] { VEK_ConfigurarGuilhotina(2, 5); },
         [] { return VEK_AcionaGuilhotina(1); },
         1,
         {}},
        {"cutter configured off with 0",
         [] { ZAL_ConfigurarGuilhotina(0, 5); },
         [] { return VEK_AcionaGuilhotina(1); },
         1,
         {}},
        {"cutter on, 1 feed line", [] { VEK_ConfigurarGuilhotina(1, 1); },
         [] { return VEK_AcionaGuilhotina(1); }, 1, plus(feeds(2), {"\x1D\x56\x00"s})},
        // The feed is capped at 255 lines (256 line ends, as a setting of
        // 255 gives): a huge setting must not feed billions of lines.
        {"feed lines 255", [] { VEK_LinhasGuilhotina("255"); },
         [] { return VEK_AcionaGuilhotina(1); }, 1, plus(feeds(256), {"\x1D\x56\x00"s})},
        {"feed lines past the cap", [] { VEK_LinhasGuilhotina("2147483647"); },
         [] { return VEK_AcionaGuilhotina(1); }, 1, plus(feeds(256), {"\x1D\x56\x00"s})},
        {"configured feed past the cap", [] { VEK_ConfigurarGuilhotina(1, INT_MAX); },
         [] { return VEK_AcionaGuilhotina(0); }, 1, plus(feeds(256), {"\x1D\x56\x01"s})},
        {"drawer pin 2", [] {}, [] { return VEK_AcionaGaveta(); }, 1, {"\x10\x14\x01\x00\x08"s}},
        {"drawer pin 5",
         [] { VEK_ModoGaveta(7); },
         [] { return ZAL_AcionaGaveta(); },
         1,
         {std::string("\x10\x14\x01\x01\x08", 5)}},
        {"drawer back to pin 2",
         [] {
             VEK_ModoGaveta(1);
             ZAL_ModoGaveta(0);
         },
         [] { return VEK_AcionaGaveta(); },
         1,
         {"\x10\x14\x01\x00\x08"s}},
        {"raw bytes with a zero",
         [] {},
         [] { return VEK_ComandoTX("\x1B\x40\x00\x0A", 4); },
         1,
         {"\x1B\x40\x00\x0A"s}},
        {"raw zero count", [] {}, [] { return ZAL_ComandoTX("abc", 0); }, 1, {""}},
        {"raw negative count", [] {}, [] { return VEK_ComandoTX("abc", -1); }, 0, {}},
    };
    for (const CommandCase& c : cases) {
        libraryUnload();
        libraryLoad();
        RecordingDevice& device = openRecordingDevice();
        c.setup();
        device.writes.clear();
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(device.writes, c.writes) << c.name;
    }
}

TEST_F(CommandFunctionsTest, AFailedWriteEndsTheCallWithZero) {
    struct FailCase {
        const char* name;
        int failAt;
        std::function<int()> call;
        int result;
        std::size_t writesMade;
    };
    const FailCase cases[] = {
        {"format first command", 1, [] { return VEK_FormataTX("x", 2, 0, 1, 1, 1); }, 0, 1},
        {"format second size command", 4, [] { return VEK_FormataTX("x", 2, 0, 1, 1, 1); }, 0, 4},
        {"format text", 6, [] { return VEK_FormataTX("x", 2, 0, 1, 1, 1); }, 0, 6},
        // The feed ends at its first failed write (a printer that went away
        // must not be fed on); the cut is still tried and decides the result.
        {"cut feed", 1, [] { return VEK_AcionaGuilhotina(1); }, 1, 2},
        {"cut feed line end", 4, [] { return VEK_AcionaGuilhotina(1); }, 1, 5},
        {"cut command", 9, [] { return VEK_AcionaGuilhotina(1); }, 0, 9},
        {"drawer", 1, [] { return VEK_AcionaGaveta(); }, 0, 1},
        {"raw", 1, [] { return VEK_ComandoTX("ab", 2); }, 0, 1},
        {"text", 1, [] { return VEK_ImprimeTexto("ab"); }, 0, 1},
    };
    for (const FailCase& c : cases) {
        RecordingDevice& device = openRecordingDevice();
        device.failWriteNumber = c.failAt;
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(device.writes.size(), c.writesMade) << c.name;
    }
}

TEST_F(CommandFunctionsTest, WithThePortClosedNothingIsSentOrChanged) {
    RecordingDevice& device = useRecordingDevice();
    EXPECT_EQ(VEK_FormataTX("x", 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 0);
    EXPECT_EQ(VEK_LinhasGuilhotina("9"), 0);
    EXPECT_EQ(VEK_ConfigurarGuilhotina(0, 7), 0);
    EXPECT_EQ(VEK_AcionaGaveta(), 0);
    EXPECT_EQ(VEK_ComandoTX("x", 1), 0);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(libraryState().cutFeedLines, 3);
    EXPECT_EQ(libraryState().cutterEnabled, 1);
    // The drawer mode is a library setting and needs no port.
    EXPECT_EQ(VEK_ModoGaveta(3), 1);
    EXPECT_EQ(libraryState().drawerMode, 1);
}

TEST_F(CommandFunctionsTest, LogRecords) {
    reload("GeraArqLog=1\n");
    openRecordingDevice();
    VEK_FormataTX("Hello", 2, 0, 1, 0, 0);
    VEK_ComandoTX("AB\0CD", 5);
    VEK_ComandoTX("XYZ", 2);
    VEK_AcionaGaveta();
    VEK_ConfigurarGuilhotina(1, 4);
    const std::vector<std::string> expected = {
        "Funcao: ZAL_FormataTX, Parametro(s) Hello, 2, 0, 1, 0, 0",
        "Funcao: ZAL_ImprimeTexto, Parametro(s) Hello",
        "Funcao: ZAL_ImprimeTexto, Retorno: 1",
        "Funcao: ZAL_ComandoTX, Parametro(s) AB, 5",
        "Funcao: ZAL_ComandoTX, Retorno: 1",
        "Funcao: ZAL_ComandoTX, Parametro(s) XY, 2",
        "Funcao: ZAL_ComandoTX, Retorno: 1",
        "Funcao: ZAL_AcionaGaveta",
        "Funcao: ZAL_AcionaGaveta, Retorno: 1",
        "Funcao: ZAL_ConfigurarGuilhotina, Parametro(s) 1, 4",
        "Funcao: ZAL_ConfigurarGuilhotina, Retorno: 1",
    };
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(CommandFunctionsTest, AFormatThatFailsLogsItsOwnResult) {
    reload("GeraArqLog=1\n");
    openRecordingDevice().failWriteNumber = 2;
    EXPECT_EQ(VEK_FormataTX("x", 0, 0, 0, 0, 0), 0);
    const std::vector<std::string> expected = {
        "Funcao: ZAL_FormataTX, Parametro(s) x, 0, 0, 0, 0, 0",
        "Funcao: ZAL_FormataTX, Retorno: 0",
    };
    EXPECT_EQ(logRecords(), expected);
}

}  // namespace
}  // namespace quilvane::testing
