// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane ports: the library's port list, one name per line. A build whose
// list a test sets stands in for the library, so that no case depends on
// this machine's devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_cli_linux.h"

namespace quilvane::testing {
namespace {

std::string manyQueues() {
    std::string list = "/dev/usb/lp0\n/dev/ttyUSB0\n";
    for (int i = 0; i < 600; ++i) list += "RAW:Caixa-" + std::to_string(1000 + i) + "\n";
    return list;  // more than the first buffer holds
}

struct PortsRow {
    const char* name;
    std::string list;
};

const PortsRow kPortsRows[] = {
    {"several", "USB:1\nCOM3\n\\\\.\\COM12\nLPT1\nRAW:Caixa 1\n"},
    {"longer_than_the_first_buffer", manyQueues()},
    {"none", ""},
};

class CliPortsLinuxTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quilvane-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::string directory_;
};

TEST_P(CliPortsLinuxTest, PrintsEachNameOnALineOfItsOwn) {
    const PortsRow& row = kPortsRows[GetParam()];
    CliRun result = runProgram(QUILVANE_CLI, {"--lib", QUILVANE_PORT_LIST_LIBRARY, "ports"},
                               directory_, {"QUILVANE_TEST_PORTS=" + row.list});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, row.list);
    // An empty list is said so, apart from the results.
    EXPECT_EQ(result.err.find("no port found") != std::string::npos, row.list.empty())
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Lists, CliPortsLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kPortsRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kPortsRows[info.param].name);
                         });

TEST_F(CliPortsLinuxTest, ABuildWithoutTheListSaysSo) {
    CliRun result =
        runProgram(QUILVANE_CLI, {"--lib", QUILVANE_PARTIAL_LIBRARY, "ports"}, directory_);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quilvane ports: the library " QUILVANE_PARTIAL_LIBRARY
                              " has no function VEK_ListaPortas"),
              std::string::npos)
        << result.err;
}

// The library's own list, whatever this machine holds: each name on a
// line, the queues of no server.
TEST_F(CliPortsLinuxTest, TheLibrarysListIsLines) {
    CliRun result = runProgram(QUILVANE_CLI, {"ports"}, directory_,
                               {"CUPS_SERVER=" + directory_ + "/no-server.sock"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.empty() || result.out.back() == '\n') << result.out;
    EXPECT_EQ(result.out.find("\n\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.substr(0, 1), "\n");
    EXPECT_EQ(result.out.find("RAW:"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace quilvane::testing
