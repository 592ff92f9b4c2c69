// SPDX-License-Identifier: LGPL-2.1-or-later
// config.ini as something other than a plain file: the load, which runs in
// the host's dlopen, must return whatever stands at the name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "frame/call_log.h"
#include "frame/library_state.h"
#include "library/library_lifetime.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

struct SpecialCase {
    const char* name;
    std::function<void(const TemporaryDirectory&)> make;
    int logEnabled;
};

const SpecialCase kSpecialCases[] = {
    // A FIFO without a writer would hold the open, then the read, for ever.
    {"Fifo", [](const TemporaryDirectory&) { ASSERT_EQ(::mkfifo("config.ini", 0600), 0); }, 0},
    // A device that never ends.
    {"LinkToDevZero",
     [](const TemporaryDirectory&) { ASSERT_EQ(::symlink("/dev/zero", "config.ini"), 0); }, 0},
    {"Folder", [](const TemporaryDirectory&) { ASSERT_EQ(::mkdir("config.ini", 0700), 0); }, 0},
    // A link to a plain file is still read.
    {"LinkToAPlainFile",
     [](const TemporaryDirectory& directory) {
         directory.write("settings.ini", "GeraArqLog=1\n");
         ASSERT_EQ(::symlink("settings.ini", "config.ini"), 0);
     },
     1},
};

class SpecialConfigurationLinuxTest : public LibraryTest,
                                      public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialConfigurationLinuxTest, LoadReturns) {
    libraryUnload();
    std::remove("config.ini");
    GetParam().make(*directory_);
    libraryLoad();
    EXPECT_EQ(logEnabled() ? 1 : 0, GetParam().logEnabled);
    EXPECT_EQ(libraryState().cutFeedLines, 3);
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialConfigurationLinuxTest, ::testing::ValuesIn(kSpecialCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
