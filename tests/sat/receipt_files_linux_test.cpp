// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the receipt's files go on Linux, and links planted at their fixed
// names in a shared temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kSale = std::string(QUILVANE_SAT_FIXTURES) + "/sale.xml";
const std::string kCancellation = std::string(QUILVANE_SAT_FIXTURES) + "/cancellation.xml";

class ReceiptFilesLinuxTest : public ReceiptTest {};

TEST_F(ReceiptFilesLinuxTest, TempThenTmpdirThenTmp) {
    {
        ScopedEnvironment temp("TEMP", std::nullopt);
        ScopedEnvironment tmpdir("TMPDIR", directory_->path());
        EXPECT_EQ(platform::temporaryDirectory(), directory_->path());
        EXPECT_EQ(TXML2DanfeSAT().tempDir, directory_->path());
        ScopedEnvironment noTmpdir("TMPDIR", std::nullopt);
        EXPECT_EQ(platform::temporaryDirectory(), "/tmp");
        ScopedEnvironment emptyTemp("TEMP", "");
        EXPECT_EQ(platform::temporaryDirectory(), "/tmp");
    }
    EXPECT_EQ(platform::temporaryDirectory(), directory_->path());
}

TEST_F(ReceiptFilesLinuxTest, AReceiptWithoutTempGoesToTmpdir) {
    ScopedEnvironment temp("TEMP", std::nullopt);
    ScopedEnvironment tmpdir("TMPDIR", directory_->path());
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_EQ(readFile(commandFilePath()), device_->writes.at(0));
}

TEST_F(ReceiptFilesLinuxTest, LinksPlantedAtTheFileNamesAreReplacedNotFollowed) {
    std::string victim = directory_->file("victim");
    directory_->write("victim", "keep me");
    for (const char* name : {"impressao_danfe_sat.bin", "qrCodeSAT.bmp"})
        ASSERT_EQ(::symlink(victim.c_str(), directory_->file(name).c_str()), 0);
    // A dangling link must not make a file at its target either.
    std::string target = directory_->file("made-through-link");
    std::filesystem::remove(directory_->file("qrCodeSAT.bmp"));
    ASSERT_EQ(::symlink(target.c_str(), directory_->file("qrCodeSAT.bmp").c_str()), 0);

    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(target));
    for (const char* name : {"impressao_danfe_sat.bin", "qrCodeSAT.bmp"}) {
        struct stat info {};
        ASSERT_EQ(::lstat(directory_->file(name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        // Receipts hold consumers' numbers: the files are the user's alone.
        EXPECT_EQ(info.st_mode & 077, 0u) << name;
    }
    EXPECT_EQ(device_->writes.at(0), readFile(commandFilePath()));
}

TEST_F(ReceiptFilesLinuxTest, ANameThatCannotBeReplacedIsNotUsed) {
    // A directory stands at the command file's name: it cannot be removed
    // as a file, so the receipt is not written and nothing is sent.
    std::filesystem::create_directory(commandFilePath());
    directory_->write("impressao_danfe_sat.bin/inside", "x");
    EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", ""), 0);
    ASSERT_FALSE(device_->writes.empty());
    EXPECT_EQ(device_->writes.front(), std::string("\x1B\x21\x00", 3));
}

}  // namespace
}  // namespace quilvane::testing
