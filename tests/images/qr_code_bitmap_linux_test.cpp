// SPDX-License-Identifier: LGPL-2.1-or-later
// What stands at a bitmap's path on Linux: a file the write could not finish
// keeps its old content, and devices, pipes and the targets of links are
// never written through or removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "images/qr_code_bitmap.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in a child process with a file size limit below the bitmap's 33 234
// bytes: the file opens, the writes fail.
[[noreturn]] void writeWithSmallFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = writeQrCodeBitmap("HELLO", "qr.bmp");
    std::exit(result == -1 ? 0 : 1);
}

TEST(QrCodeBitmapLinuxTest, AFailedWriteKeepsTheOldFileAndLeavesNoPartFile) {
    TemporaryDirectory directory;
    directory.write("qr.bmp", "old");
    EXPECT_EXIT(writeWithSmallFileSizeLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile("qr.bmp"), "old");
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"qr.bmp"});
}

// What a case puts at the path before the call; false to skip the case
// (a device node needs the right to make one).
using Planter = bool (*)(const std::string& path);

struct StandingCase {
    const char* name;
    Planter plant;
    int result;             // of VEK_GerarQRCodeArquivo
    mode_t typeAfterwards;  // S_IF... of what stands at the path then
};
void PrintTo(const StandingCase& c, std::ostream* out) {
    *out << c.name;
}

class StandingAtThePathTest : public LibraryTest,
                              public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingAtThePathTest, OnlyAFileOrALinkIsReplacedAndNoTargetIsTouched) {
    directory_->write("victim", "keep me");
    std::string path = directory_->file("qr.bmp");
    if (!GetParam().plant(path)) GTEST_SKIP() << "no right to make a device node";
    // A reader holds the pipe open, so that a write to it would not wait.
    int reader = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    StdoutCapture capture;
    EXPECT_EQ(VEK_GerarQRCodeArquivo(path.c_str(), "HELLO"), GetParam().result);
    EXPECT_EQ(capture.text(), GetParam().result == 1 ? "" : "Unable to open file");
    if (reader >= 0) ::close(reader);
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, GetParam().typeAfterwards);
    if (GetParam().result == 1) {
        EXPECT_EQ(readFile(path).size(), 33234u);
    }
    EXPECT_EQ(readFile(directory_->file("victim")), "keep me");
    // No working file is left beside it.
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"qr.bmp", "victim"}));
}

INSTANTIATE_TEST_SUITE_P(
    Things, StandingAtThePathTest,
    ::testing::Values(
        // The device /dev/full: every write fails. It must not be removed.
        StandingCase{"FullDevice",
                     [](const std::string& path) {
                         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
                     },
                     0, S_IFCHR},
        StandingCase{"NullDevice",
                     [](const std::string& path) {
                         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                     },
                     0, S_IFCHR},
        StandingCase{"Fifo",
                     [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, 0,
                     S_IFIFO},
        StandingCase{"LinkToAFile",
                     [](const std::string& path) { return ::symlink("victim", path.c_str()) == 0; },
                     1, S_IFREG},
        StandingCase{"DanglingLink",
                     [](const std::string& path) {
                         return ::symlink("made-through-link", path.c_str()) == 0;
                     },
                     1, S_IFREG}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
