// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the receipt's files go on Linux, and links and files planted at
// their fixed names in a shared temporary directory, before and during a job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>

#include "platform/platform.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kSale = std::string(QUILVANE_SAT_FIXTURES) + "/sale.xml";
const std::string kCancellation = std::string(QUILVANE_SAT_FIXTURES) + "/cancellation.xml";

class ReceiptFilesLinuxTest : public ReceiptTest {};

struct InputCase {
    const char* name;
    // Puts the thing at the path, afresh.
    void (*make)(const std::string& path);
    const char* reason;
};

void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

void makeFifo(const std::string& path) {
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

const InputCase kInputCases[] = {
    // Without a writer the open, then the read, would wait for ever.
    {"Fifo", makeFifo, "e um FIFO (pipe), nao um arquivo comum"},
    // A device that never ends, reached through a link.
    {"LinkToDevZero",
     [](const std::string& path) {
         std::filesystem::remove(path);
         ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
     },
     "e um dispositivo, nao um arquivo comum"},
};

class ReceiptInputLinuxTest : public ReceiptTest,
                              public ::testing::WithParamInterface<InputCase> {};

TEST_P(ReceiptInputLinuxTest, OnlyARegularFileIsOpened) {
    std::string path = directory_->file("document.xml");
    expectEveryReceiptRefuses(path, GetParam().reason, [&] { GetParam().make(path); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReceiptInputLinuxTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptFilesLinuxTest, ALinkToARegularFileIsRead) {
    std::string link = directory_->file("link.xml");
    ASSERT_EQ(::symlink(kSale.c_str(), link.c_str()), 0);
    EXPECT_EQ(VEK_ImprimeSAT(link.c_str(), 'F'), 1);
}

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

// The raster bands of a sent receipt, joined: its QR code as printed.
std::string rasterOf(const std::string& sent) {
    std::string bands;
    for (const ListingEntry& entry : parseCommandFile(sent)) {
        if (entry.kind == ListingEntry::Kind::Raster) bands += entry.command;
    }
    return bands;
}

// Until killed (or orphaned), puts at path, one atomic rename at a time, a
// link to victim, then a bitmap of someone else's code.
[[noreturn]] void swapIn(const std::string& path, const std::string& victim,
                         const std::string& foreignBitmap, pid_t parent) {
    std::string link = path + ".link";
    std::string copy = path + ".copy";
    while (::getppid() == parent) {
        ::unlink(link.c_str());
        if (::symlink(victim.c_str(), link.c_str()) == 0) ::rename(link.c_str(), path.c_str());
        ::unlink(copy.c_str());
        if (::link(foreignBitmap.c_str(), copy.c_str()) == 0) ::rename(copy.c_str(), path.c_str());
    }
    ::_exit(0);
}

TEST_F(ReceiptFilesLinuxTest, WhatIsSwappedInAtTheImageDuringJobsIsNeitherWrittenNorPrinted) {
    std::string victim = directory_->file("victim");
    directory_->write("victim", "keep me");
    std::string foreign = directory_->file("foreign.bmp");
    ASSERT_EQ(VEK_GerarQRCodeArquivo(foreign.c_str(), "https://elsewhere.example/"), 1);
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    const std::string own = rasterOf(device_->writes.at(0));
    ASSERT_FALSE(own.empty());

    std::fflush(nullptr);
    pid_t parent = ::getpid();
    pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) swapIn(directory_->file("qrCodeSAT.bmp"), victim, foreign, parent);
    int done = 0;
    int ownCode = 0;
    for (int job = 0; job < 30; ++job) {
        device_->writes.clear();
        done += VEK_ImprimeSAT(kSale.c_str(), 'F');
        ownCode += !device_->writes.empty() && rasterOf(device_->writes[0]) == own;
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(done, 30);
    EXPECT_EQ(ownCode, 30);
    EXPECT_EQ(readFile(victim), "keep me");
}

// In a child process of another user: prints the sale and exits 0 when it
// gave 0 and said why.
[[noreturn]] void printAsAnotherUser(const std::string& document, const std::string& output) {
    if (::setgid(65533) != 0 || ::setuid(65533) != 0) ::_exit(3);
    std::fflush(stdout);
    if (!std::freopen(output.c_str(), "w", stdout)) ::_exit(4);
    int result = VEK_ImprimeSAT(document.c_str(), 'F');
    std::fflush(stdout);
    ::_exit(result == 0 ? 0 : 1);
}

TEST_F(ReceiptFilesLinuxTest, AnImageOfAnotherUserInASharedTempFailsTheReceipt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    // A shared TEMP such as /tmp: anyone may add files, only their owners
    // may remove or replace them.
    ASSERT_EQ(::chmod(directory_->path().c_str(), 01777), 0);
    std::string image = directory_->file("qrCodeSAT.bmp");
    directory_->write("qrCodeSAT.bmp", "someone else's");
    ASSERT_EQ(::chown(image.c_str(), 65534, 65534), 0);
    std::string document = writeDocument(readFile(kSale), "sale.xml");
    ASSERT_EQ(::chmod(document.c_str(), 0644), 0);
    std::string output = directory_->file("output.txt");
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) printAsAnotherUser(document, output);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(output).find("Unable to open file"), std::string::npos);
    EXPECT_EQ(readFile(image), "someone else's");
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
