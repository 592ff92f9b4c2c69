// SPDX-License-Identifier: LGPL-2.1-or-later
// What a reply wait stores from the bytes a printer sends, stray bytes
// around the reply included: with the short waits only the reply, skipped
// to its first byte and never past the caller's count; with the fixed
// waits the one read as it always was. The device hands out its pieces at
// once, so no case waits.
#include "device/reply_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "device/automatic_status.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

// Input that has all arrived: each read takes the next piece, and a wait
// ends at once, with input or with none to come.
class ArrivedInput : public DeviceInterfaceCOM {
  public:
    explicit ArrivedInput(std::vector<std::string> pieces)
        : pieces_(pieces.begin(), pieces.end()) {}
    int open(const char*) override { return 0; }
    int writeByte(int) override { return 0; }
    int write(const unsigned char*, int) override { return 0; }
    int close() override { return 0; }
    bool waitForInput(int) override { return !pieces_.empty(); }
    int read(unsigned char* buffer, int count) override {
        ++reads;
        if (pieces_.empty()) return 0;
        std::string& piece = pieces_.front();
        int n = static_cast<int>(piece.size()) < count ? static_cast<int>(piece.size()) : count;
        for (int i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(piece[i]);
        piece.erase(0, static_cast<std::size_t>(n));
        if (piece.empty()) pieces_.pop_front();
        return n;
    }
    int reads = 0;

  private:
    std::deque<std::string> pieces_;
};

struct FormCase {
    const char* name;
    ReplyForm form;
    int count;
    std::vector<std::string> pieces;
    std::string shortStored;  // what the short waits store
    std::string fixedStored;  // what the fixed waits store: their one read
};

const std::string kLongText = "_" + std::string(59, 'x');

const FormCase kFormCases[] = {
    // Bit 7 set (7F, 92) or bit 0 set (0D, 13) or bit 4 clear (0A): no status.
    {"StatusAfterStrayBytes",
     ReplyForm::StatusByte,
     3,
     {"\x7F", std::string("\x0D\x0A\x92\x13\x16\x7F", 6)},
     "\x16",
     "\x7F"},
    {"DrawerStatusAtOnce", ReplyForm::StatusByte, 1, {"\x72"}, "\x72", "\x72"},
    {"StatusNeverComes", ReplyForm::StatusByte, 3, {"\x7F\x0D\x0A", "\x80"}, "", "\x7F\x0D\x0A"},
    {"IdentificationAfterALineEnd",
     ReplyForm::Identification,
     50,
     {"\r\n_GP-", std::string("80300\0\r\n", 8)},
     std::string("_GP-80300\0", 10),
     "\r\n_GP-"},
    // The reply area ends the reply: not one byte past it.
    {"IdentificationLongerThanItsArea",
     ReplyForm::Identification,
     50,
     {"\r" + kLongText},
     kLongText.substr(0, 50),
     ("\r" + kLongText).substr(0, 50)},
    {"IdentificationWithoutItsLead",
     ReplyForm::Identification,
     50,
     {std::string("GP-80300\0", 9)},
     "",
     std::string("GP-80300\0", 9)},
    {"NothingComes", ReplyForm::Identification, 50, {}, "", ""},
};

struct FormParam {
    int index;
    bool shortWaits;
};
void PrintTo(const FormParam& param, std::ostream* out) {
    *out << kFormCases[param.index].name << (param.shortWaits ? ", curta" : ", fixa");
}

class ReplyFormTest : public LibraryTest, public ::testing::WithParamInterface<FormParam> {};

TEST_P(ReplyFormTest, StoresOnlyTheReply) {
    const FormCase& c = kFormCases[GetParam().index];
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", GetParam().shortWaits ? "curta" : "fixa"), 1);
    ArrivedInput device(c.pieces);
    // A marked buffer one byte longer than the count shows every byte stored.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(c.count) + 1, 0xEE);
    int stored =
        awaitReply(device, buffer.data(), c.count, GetParam().shortWaits ? 5000 : 0, c.form);
    const std::string& expected = GetParam().shortWaits ? c.shortStored : c.fixedStored;
    ASSERT_EQ(stored, static_cast<int>(expected.size()));
    std::string written(buffer.begin(), buffer.begin() + stored);
    EXPECT_EQ(written, expected);
    for (std::size_t i = expected.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
    // No reply at all: the one read after the wait, as the fixed waits make.
    if (c.pieces.empty()) {
        EXPECT_EQ(device.reads, 1);
    }
}

// Every row of a case table, with the fixed waits and with the short ones.
template <typename Param, typename Case, std::size_t N>
std::vector<Param> withBothWaits(const Case (&)[N]) {
    std::vector<Param> params;
    for (bool shortWaits : {false, true})
        for (int i = 0; i < static_cast<int>(N); ++i) params.push_back({i, shortWaits});
    return params;
}

// The test's name: the waits, then the row's name.
template <typename Param, typename Case, std::size_t N>
auto nameWithWaits(const Case (&cases)[N]) {
    return [&cases](const ::testing::TestParamInfo<Param>& info) {
        return std::string(info.param.shortWaits ? "ShortWaits" : "FixedWaits") +
               cases[info.param.index].name;
    };
}

INSTANTIATE_TEST_SUITE_P(Bytes, ReplyFormTest,
                         ::testing::ValuesIn(withBothWaits<FormParam>(kFormCases)),
                         nameWithWaits<FormParam>(kFormCases));

// The printer's automatic status packets (StatusAutomatico=sim) among the
// replies: never stored as a reply, the last whole one kept, a paper-out or
// cover-open one marked. Packets: 14 00 00 00 ready, 1C 00 0C 00 paper out,
// 3C 00 00 00 cover open.
struct PacketCase {
    const char* name;
    bool option;  // StatusAutomatico
    ReplyForm form;
    int count;
    std::vector<std::string> pieces;
    std::string shortStored;
    std::string fixedStored;
    std::string lastPacket;           // empty: none taken
    const char* fault;                // what takeAutomaticStatusFault gives, null for none
    bool fixedTakesThePacket = true;  // whether the fixed waits' one read holds it whole
};

const PacketCase kPacketCases[] = {
    {"BeforeAStatus",
     true,
     ReplyForm::StatusByte,
     1,
     {std::string("\x14\0\0\0\x12", 5)},
     "\x12",
     "\x12",
     std::string("\x14\0\0\0", 4),
     nullptr},
    {"PaperOutWithXoffInside",
     true,
     ReplyForm::StatusByte,
     1,
     {std::string("\x1C\x13\0\x0C\0\x16", 6)},
     "\x16",
     "\x16",
     std::string("\x1C\0\x0C\0", 4),
     "paper out"},
    {"CoverOpenThenClosed",
     true,
     ReplyForm::StatusByte,
     1,
     {std::string("\x3C\0\0\0\x14\0\0\0\x12", 9)},
     "\x12",
     "\x12",
     std::string("\x14\0\0\0", 4),
     "cover open"},
    // Text letters with a packet's first bits ('T', 'P') inside a reply are
    // the reply's.
    {"BeforeAnIdentification",
     true,
     ReplyForm::Identification,
     50,
     {std::string("\x14\0\0\0_TPT-80\0", 12)},
     std::string("_TPT-80\0", 8),
     std::string("_TPT-80\0", 8),
     std::string("\x14\0\0\0", 4),
     nullptr},
    // The fixed waits make one read: the packet's rest and the reply come
    // too late for it.
    {"SplitAcrossReads",
     true,
     ReplyForm::Identification,
     50,
     {std::string("\x14\0", 2), std::string("\0\0_TPT-80\0", 10)},
     std::string("_TPT-80\0", 8),
     "",
     std::string("\x14\0\0\0", 4),
     nullptr,
     false},
    // A first byte that a status byte follows was no packet.
    {"NotAPacketAfterAll",
     true,
     ReplyForm::StatusByte,
     1,
     {"\x10\x12"},
     "\x12",
     "\x12",
     "",
     nullptr},
    // Without the option the input is read as it always was.
    {"OptionOff",
     false,
     ReplyForm::StatusByte,
     3,
     {std::string("\x14\0\0\0\x12", 5)},
     "\x12",
     std::string("\x14\0\0", 3),
     "",
     nullptr},
};

struct PacketParam {
    int index;
    bool shortWaits;
};
void PrintTo(const PacketParam& param, std::ostream* out) {
    *out << kPacketCases[param.index].name << (param.shortWaits ? ", curta" : ", fixa");
}

class AutomaticStatusReplyTest : public LibraryTest,
                                 public ::testing::WithParamInterface<PacketParam> {};

TEST_P(AutomaticStatusReplyTest, PacketsAreNeverTheReply) {
    const PacketCase& c = kPacketCases[GetParam().index];
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", GetParam().shortWaits ? "curta" : "fixa"), 1);
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", c.option ? "sim" : "nao"), 1);
    ArrivedInput device(c.pieces);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(c.count) + 1, 0xEE);
    int stored =
        awaitReply(device, buffer.data(), c.count, GetParam().shortWaits ? 5000 : 0, c.form);
    const std::string& expected = GetParam().shortWaits ? c.shortStored : c.fixedStored;
    ASSERT_EQ(stored, static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + stored), expected);
    for (std::size_t i = expected.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
    const AutomaticStatusState& packets = libraryState().automaticStatusPackets;
    bool taken = !c.lastPacket.empty() && (GetParam().shortWaits || c.fixedTakesThePacket);
    EXPECT_EQ(packets.seen, taken);
    if (taken) {
        EXPECT_EQ(std::string(packets.last, packets.last + 4), c.lastPacket);
    }
    const char* fault = takeAutomaticStatusFault(libraryState());
    EXPECT_STREQ(fault ? fault : "", c.fault ? c.fault : "");
    EXPECT_EQ(takeAutomaticStatusFault(libraryState()), nullptr);  // taken once
}

INSTANTIATE_TEST_SUITE_P(Packets, AutomaticStatusReplyTest,
                         ::testing::ValuesIn(withBothWaits<PacketParam>(kPacketCases)),
                         nameWithWaits<PacketParam>(kPacketCases));

}  // namespace
}  // namespace quilvane::testing
