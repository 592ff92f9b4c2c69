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

std::vector<FormParam> formParams() {
    std::vector<FormParam> params;
    for (bool shortWaits : {false, true})
        for (int i = 0; i < static_cast<int>(std::size(kFormCases)); ++i)
            params.push_back({i, shortWaits});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Bytes, ReplyFormTest, ::testing::ValuesIn(formParams()),
                         [](const ::testing::TestParamInfo<FormParam>& info) {
                             return std::string(info.param.shortWaits ? "ShortWaits"
                                                                      : "FixedWaits") +
                                    kFormCases[info.param.index].name;
                         });

}  // namespace
}  // namespace quilvane::testing
