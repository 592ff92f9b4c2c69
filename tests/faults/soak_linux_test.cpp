// SPDX-License-Identifier: LGPL-2.1-or-later
// A thousand receipts over TCP to the virtual printer, run as a program of
// its own so that this process is only the host: every byte arrives once, in
// order, and the host's resident memory stays flat.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "library_fixture.h"
#include "quilvane.h"

extern char** environ;

namespace quilvane::testing {
namespace {

long residentKilobytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::size_t fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
}

// quilvane-vprinter tcp, with its standard input and output on pipes.
class PrinterProgram {
  public:
    PrinterProgram(const std::string& address, const std::string& record) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string listen = address + ":9100";
        const char* argv[] = {QUILVANE_VPRINTER_PROGRAM,
                              "tcp",
                              "--address",
                              listen.c_str(),
                              "--record",
                              record.c_str(),
                              nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        control_ = in[1];
        output_ = ::fdopen(out[0], "r");
    }
    ~PrinterProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (control_ >= 0) ::close(control_);
        if (output_) std::fclose(output_);
    }
    // Waits for its "ready" line.
    bool ready() {
        char line[256];
        while (output_ && std::fgets(line, sizeof line, output_))
            if (std::string(line).rfind("ready", 0) == 0) return true;
        return false;
    }
    // Asks it to end and waits; its exit status.
    int quit() {
        if (::write(control_, "quit\n", 5) != 5) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int control_ = -1;
    std::FILE* output_ = nullptr;
};

class SoakLinuxTest : public LibraryTest {};

TEST_F(SoakLinuxTest, AThousandReceiptsArriveWholeAndTheHostStaysFlat) {
    const std::string record = directory_->file("received.bin");
    PrinterProgram printer("127.0.5.20", record);
    ASSERT_TRUE(printer.ready());
    ::setenv("TEMP", directory_->path().c_str(), 1);
    const std::string sale = QUILVANE_SAT_GOLDEN "/sale.xml";

    ASSERT_EQ(VEK_IniciaPorta("127.0.5.20"), 1);
    // The soak is about every byte arriving once and the host staying flat,
    // not about the send time-out (a test of its own): on a machine loaded
    // with other builds the printer program, under a sanitizer, fell more
    // than the 10 s behind the host.
    libraryState().tcpSendTimeoutMs = 60000;
    // The mode reset, the cut's line feeds and the full cut that follow each receipt.
    const std::string after =
        std::string("\x1B\x21\x00", 3) + "\r\n\r\n\r\n\r\n" + std::string("\x1D\x56\x00", 3);
    std::string receipt;
    long warm = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(VEK_ImprimeSAT(sale.c_str(), 'F'), 1) << i;
        if (i == 0) receipt = readFile(directory_->file("impressao_danfe_sat.bin"));
        if (i == 99) warm = residentKilobytes();
    }
    long done = residentKilobytes();
    VEK_FechaPorta();
    // The printer may still be reading when the host has closed.
    const std::size_t total = 9 + 1000 * (receipt.size() + after.size());  // 9: the identification
    // A generous bound: on a loaded machine under the sanitizer the printer
    // may take far longer than the host to work through a thousand receipts.
    for (int wait = 0; wait < 5000 && fileSize(record) < total; ++wait) ::usleep(10000);
    EXPECT_EQ(printer.quit(), 0);
    std::printf("resident memory of the host: %ld kB after 100 receipts, %ld kB after 1000\n", warm,
                done);
    RecordProperty("resident_kb_after_100", std::to_string(warm));
    RecordProperty("resident_kb_after_1000", std::to_string(done));
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed memory back on purpose, so only a plain
    // build shows the host's own footprint.
    EXPECT_LT(done - warm, 2048);
#endif

    // The identification, then each receipt and its cut, nothing lost or doubled.
    const std::string identification = "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44";
    std::string expected = identification;
    expected.reserve(identification.size() + 1000 * (receipt.size() + after.size()));
    for (int i = 0; i < 1000; ++i) expected += receipt + after;
    const std::string received = readFile(record);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

}  // namespace
}  // namespace quilvane::testing
