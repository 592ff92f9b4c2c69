// The quilvane-vprinter program: its subcommands, exit codes and messages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "vprinter_support.h"

namespace quilvane::vprinter {
namespace {

using testing::readFile;
using testing::ScratchDirectory;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with arguments to its end.
Outcome run(const std::string& arguments) {
    ScratchDirectory scratch;
    std::string command = std::string(QUILVANE_VPRINTER_PROGRAM) + " " + arguments + " >" +
                          scratch.file("out") + " 2>" + scratch.file("err");
    Outcome result;
    int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(scratch.file("out"));
    result.err = readFile(scratch.file("err"));
    return result;
}

TEST(Program, RendersACommandFileIntoReceiptFiles) {
    ScratchDirectory directory;
    {
        std::ofstream file(directory.file("job.bin"), std::ios::binary);
        file << "Ol\xa0\n" << std::string("\x10\x14\x01\x00\x08", 5) << "\x1dV\x01" << "end\n";
    }
    Outcome r = run("render " + directory.file("job.bin") + " -o " + directory.file("out"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "receipt 1 " + directory.file("out") +
                         "/receipt-0001.png\n  drawer pulse on pin 2\n  partial cut\nreceipt 2 " +
                         directory.file("out") + "/receipt-0002.png\n");
    EXPECT_EQ(readFile(directory.file("out/receipt-0001.txt")), "Olá\n");
    EXPECT_EQ(readFile(directory.file("out/receipt-0002.txt")), "end\n");
}

TEST(Program, NamesWhatFailed) {
    Outcome missing = run("render /nonexistent/job.bin -o /tmp");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read /nonexistent/job.bin"), std::string::npos) << missing.err;
    Outcome address = run("tcp --address localhost");
    EXPECT_EQ(address.exitCode, 1);
    EXPECT_NE(address.err.find("such as 127.0.0.1:9100"), std::string::npos) << address.err;
    Outcome usage = run("render");
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_NE(usage.err.find("FILE"), std::string::npos) << usage.err;
}

// The TCP printer as a process: it answers status requests, and a line on
// its standard input changes its state while it runs.
TEST(Program, ServesTcpAndTakesStateChangesOnStandardInput) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[1]);
        ::close(out[0]);
        ::execl(QUILVANE_VPRINTER_PROGRAM, QUILVANE_VPRINTER_PROGRAM, "tcp", "--address",
                "127.0.2.60:9100", "--wide", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Wait for "ready".
    std::string said;
    char buffer[256];
    while (said.find('\n') == std::string::npos) {
        pollfd pfd{out[0], POLLIN, 0};
        if (::poll(&pfd, 1, 10000) <= 0) break;
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(said, "ready 127.0.2.60:9100\n");

    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9100);
    ::inet_pton(AF_INET, "127.0.2.60", &to.sin_addr);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    auto ask = [&](const std::string& request, std::size_t length) {
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        while (reply.size() < length) {
            pollfd pfd{s, POLLIN, 0};
            if (::poll(&pfd, 1, 5000) <= 0) break;
            ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        return reply;
    };
    EXPECT_EQ(ask("\x1dIC", 10), std::string("_GP-80300\0", 10));
    EXPECT_EQ(ask("\x10\x04\x04", 1), "\x12");
    std::string change = "paper-end on\n";
    ASSERT_EQ(::write(in[1], change.data(), change.size()), static_cast<ssize_t>(change.size()));
    // The change is read on another thread: ask until it shows.
    std::string reply;
    for (int i = 0; i < 100 && reply != "\x72"; ++i) {
        reply = ask(std::string("\x10\x04\x04", 3), 1);
        if (reply != "\x72") ::usleep(20000);
    }
    EXPECT_EQ(reply, "\x72");
    ::close(s);
    std::string quit = "quit\n";
    ASSERT_EQ(::write(in[1], quit.data(), quit.size()), static_cast<ssize_t>(quit.size()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(in[1]);
    ::close(out[0]);
}

}  // namespace
}  // namespace quilvane::vprinter
