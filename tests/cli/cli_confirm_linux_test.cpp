// SPDX-License-Identifier: LGPL-2.1-or-later
// The command-line host's proof of printing: `quilvane confirm` and
// `--confirm` on the receipt subcommands, against a scripted printer on
// 127.0.26.x; exit status 1 when the printer does not confirm.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_fixture_linux.h"
#include "scripted_printer.h"

namespace quilvane::testing {
namespace {

struct ConfirmRow {
    const char* name;
    std::vector<std::string> arguments;  // after --port
    std::function<void(ScriptedPrinter&)> script;
    int status;
    const char* has;  // in the standard output or the error output
};

const std::string kSale = QUILVANE_EXAMPLES "/cfe/sale.xml";
const std::string kCancel = QUILVANE_EXAMPLES "/cfe/cancellation.xml";
const std::string kNfce = QUILVANE_EXAMPLES "/nfce/sale.xml";

// clang-format off
const ConfirmRow kConfirmRows[] = {
    {"confirm", {"text", "Ola", "confirm"}, [](ScriptedPrinter&) {}, 0, "printed and ready"},
    {"confirm_cover_open", {"confirm", "--timeout", "2000"},
     [](ScriptedPrinter& p) { p.setCoverOpen(true); }, 1, "its status now: cover open (9)"},
    {"confirm_silent", {"confirm", "--timeout", "1000"},
     [](ScriptedPrinter& p) { p.answerProcessId(false); p.answerPaperSensor(false); }, 1,
     "did not confirm that it printed everything and is ready"},
    {"verbose_says_why", {"--verbose", "confirm", "--timeout", "1000"},
     [](ScriptedPrinter& p) { p.setPaperOut(true); }, 1, "Impressao nao confirmada: paper out"},
    {"sat_confirm", {"sat", kSale, "--confirm"}, [](ScriptedPrinter&) {}, 0, ""},
    {"sat_cancel_confirm", {"sat-cancel", kCancel, "--confirm"}, [](ScriptedPrinter&) {}, 0, ""},
    {"nfce_confirm", {"nfce", kNfce, "--confirm"}, [](ScriptedPrinter&) {}, 0, ""},
    {"sat_confirm_paper_out", {"sat", kSale, "--confirm"},
     [](ScriptedPrinter& p) { p.runOutOfPaperAfter(1000); }, 1, "its status now: paper end (32)"},
    {"nfce_without_confirm_paper_out", {"nfce", kNfce},
     [](ScriptedPrinter& p) { p.runOutOfPaperAfter(1000); }, 0, ""},
};
// clang-format on

class CliConfirmLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliConfirmLinuxTest, ExitsWithTheConfirmation) {
    const ConfirmRow& row = kConfirmRows[GetParam()];
    std::string address = "127.0.26." + std::to_string(10 + GetParam());
    ScriptedPrinter printer(address);
    ASSERT_TRUE(printer.listening());
    row.script(printer);
    std::vector<std::string> arguments{"--port", address};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun result = run(arguments, {"TEMP=" + directory_.string()});
    EXPECT_EQ(result.status, row.status) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(row.has), std::string::npos)
        << result.out << result.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, CliConfirmLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kConfirmRows))),
                         [](const auto& info) {
                             return std::string(kConfirmRows[info.param].name);
                         });

}  // namespace
}  // namespace quilvane::testing
