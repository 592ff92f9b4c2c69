// SPDX-License-Identifier: LGPL-2.1-or-later
// A bitmap whose bytes cannot all be stored leaves no file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "images/qr_code_bitmap.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

// Runs in a child process with a file size limit below the bitmap's 33 234
// bytes: the file opens, the writes fail.
[[noreturn]] void writeWithSmallFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = writeQrCodeBitmap("HELLO", "qr.bmp");
    std::exit(result == -1 && !std::filesystem::exists("qr.bmp") ? 0 : 1);
}

TEST(QrCodeBitmapLinuxTest, FailedWriteRemovesThePartFile) {
    TemporaryDirectory directory;
    EXPECT_EXIT(writeWithSmallFileSizeLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists("qr.bmp"));
}

}  // namespace
}  // namespace quilvane::testing
