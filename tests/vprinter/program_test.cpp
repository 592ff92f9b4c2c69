// SPDX-License-Identifier: LGPL-2.1-or-later
// The quilvane-vprinter program: its subcommands, exit codes and messages.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
        file << "Ol\xa0\n"
             << std::string("\x10\x14\x01\x00\x08", 5) << "\x1dV\x01"
             << "end\n";
    }
    Outcome r = run("render " + directory.file("job.bin") + " -o " + directory.file("out"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "receipt 1 " + directory.file("out") +
                         "/receipt-0001.png\n  drawer pulse on pin 2\n  partial cut\nreceipt 2 " +
                         directory.file("out") + "/receipt-0002.png\n");
    EXPECT_EQ(readFile(directory.file("out/receipt-0001.txt")), "Olá\n");
    EXPECT_EQ(readFile(directory.file("out/receipt-0002.txt")), "end\n");
}

// Started again on a folder that holds receipts of an earlier run, the
// program numbers its receipts after the highest there and writes over
// none of them; other files do not count.
TEST(Program, ContinuesTheNumbersOfTheOutputFolder) {
    ScratchDirectory directory;
    const std::string out = directory.file("out");
    std::filesystem::create_directories(out);
    for (const char* name : {"receipt-0003.txt", "receipt-0012.png", "receipt-0012.jsonl",
                             "receipt-0099.bak", "receipt-x.png", "receipt-1234567890.png"})
        std::ofstream(out + "/" + name) << "earlier";
    {
        std::ofstream file(directory.file("job.bin"), std::ios::binary);
        file << "first\n\x1dV\x00" << std::string("\x00", 1) << "second\n";
    }
    Outcome r = run("render " + directory.file("job.bin") + " -o " + out);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "receipt 13 " + out + "/receipt-0013.png\n  full cut\nreceipt 14 " + out +
                         "/receipt-0014.png\n");
    EXPECT_EQ(readFile(out + "/receipt-0013.txt"), "first\n");
    EXPECT_EQ(readFile(out + "/receipt-0014.txt"), "second\n");
    EXPECT_EQ(readFile(out + "/receipt-0012.png"), "earlier");
    EXPECT_EQ(readFile(out + "/receipt-0003.txt"), "earlier");
    // The next run goes on after those.
    Outcome again = run("render " + directory.file("job.bin") + " -o " + out);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out.rfind("receipt 15 ", 0), 0u) << again.out;
}

TEST(Program, NamesWhatFailed) {
    Outcome missing = run("render /nonexistent/job.bin -o /tmp");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read /nonexistent/job.bin"), std::string::npos)
        << missing.err;
    Outcome address = run("tcp --address localhost");
    EXPECT_EQ(address.exitCode, 1);
    EXPECT_NE(address.err.find("such as 127.0.0.1:9100"), std::string::npos) << address.err;
    Outcome web = run("tcp --address 127.0.3.31:9100 --web 0.0.0.0:8080");
    EXPECT_EQ(web.exitCode, 1);
    EXPECT_NE(web.err.find("--web takes a loopback address"), std::string::npos) << web.err;
    Outcome usage = run("render");
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_NE(usage.err.find("FILE"), std::string::npos) << usage.err;
}

// The program running as a server: its standard input to write state
// changes to, its standard output to read its lines from.
class RunningProgram {
  public:
    explicit RunningProgram(std::vector<std::string> arguments) {
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        arguments.insert(arguments.begin(), QUILVANE_VPRINTER_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~RunningProgram() {
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
    }
    bool started() const { return child_ > 0; }

    // The next line it prints, without its end; empty when none comes in time.
    std::string readLine(int timeoutMs = 10000) {
        char buffer[256];
        while (said_.find('\n') == std::string::npos) {
            pollfd pfd{output_, POLLIN, 0};
            if (::poll(&pfd, 1, timeoutMs) <= 0) return "";
            ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return "";
            said_.append(buffer, static_cast<std::size_t>(n));
        }
        std::string line = said_.substr(0, said_.find('\n'));
        said_.erase(0, line.size() + 1);
        return line;
    }
    bool write(const std::string& line) {
        std::string text = line + "\n";
        return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Says "quit" and returns its exit code, -1 when it did not exit.
    int quit() {
        if (!write("quit")) return -1;
        int status = 0;
        if (::waitpid(child_, &status, 0) != child_) return -1;
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sends SIGTERM and returns its exit code once it has exited; -1 when it
    // did not exit normally or not within 20 seconds.
    int terminate() {
        if (::kill(child_, SIGTERM) != 0) return -1;
        int status = 0;
        for (int waited = 0; waited < 20000; waited += 10) {
            pid_t done = ::waitpid(child_, &status, WNOHANG);
            if (done == child_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (done < 0) return -1;
            ::usleep(10000);
        }
        return -1;
    }

  private:
    pid_t child_ = -1;
    bool ended_ = false;
    int input_ = -1, output_ = -1;
    std::string said_;
};

// State changes still arriving on standard input while the program stops
// on SIGTERM: the input thread, which nothing can interrupt, must leave the
// printer alone once the program ends and destroys it, so the program exits
// cleanly every time.
TEST(Program, StopsCleanlyWhileStateChangesArrive) {
    ScratchDirectory directory;
    std::string changes;
    for (int i = 0; i < 1000; ++i) changes += "paper-end on\npaper-end off\n";
    changes.pop_back();  // write adds the last line end
    for (int round = 0; round < 5; ++round) {
        const std::string link = directory.file("ttyVPRINTER" + std::to_string(round));
        RunningProgram program({"pty", "--link", link});
        ASSERT_TRUE(program.started());
        ASSERT_EQ(program.readLine(), "ready " + link);
        ASSERT_TRUE(program.write(changes));
        EXPECT_EQ(program.terminate(), 0) << "round " << round;
    }
}

// The TCP printer as a process: it answers status requests, a line on its
// standard input changes its state while it runs, and the record file
// holds every byte it received.
TEST(Program, ServesTcpAndTakesStateChangesOnStandardInput) {
    ScratchDirectory directory;
    const std::string record = directory.file("received.bin");
    RunningProgram program({"tcp", "--address", "127.0.2.60:9100", "--wide", "--record", record});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readLine(), "ready 127.0.2.60:9100");

    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9100);
    ::inet_pton(AF_INET, "127.0.2.60", &to.sin_addr);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    auto ask = [&](const std::string& request, std::size_t length) {
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        char buffer[256];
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
    ASSERT_TRUE(program.write("paper-end on"));
    // The change is read on another thread: ask until it shows.
    std::string reply;
    for (int i = 0; i < 100 && reply != "\x72"; ++i) {
        reply = ask(std::string("\x10\x04\x04", 3), 1);
        if (reply != "\x72") ::usleep(20000);
    }
    EXPECT_EQ(reply, "\x72");
    ::close(s);
    EXPECT_EQ(program.quit(), 0);
    std::string received = readFile(record);
    EXPECT_EQ(received.substr(0, 6), "\x1dIC\x10\x04\x04");
    EXPECT_EQ(received.size() % 3, 0u);
}

// With --paper-end the program prints nothing until the paper is
// back, but answers status requests meanwhile; then the receipt comes out.
TEST(Program, HoldsWhatArrivesUntilThePaperIsBack) {
    ScratchDirectory directory;
    RunningProgram program({"tcp", "--address", "127.0.2.61:9100", "--paper-end",
                            "--receive-buffer", "2048", "--idle-timeout", "5", "-o",
                            directory.path()});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readLine(), "ready 127.0.2.61:9100");
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9100);
    ::inet_pton(AF_INET, "127.0.2.61", &to.sin_addr);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string job = std::string("Segurado\n\x10\x04\x04\x1dV\x00", 15);
    ASSERT_EQ(::send(s, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    char reply = 0;
    pollfd pfd{s, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 5000), 0);
    ASSERT_EQ(::recv(s, &reply, 1, 0), 1);
    EXPECT_EQ(reply, '\x72');
    ASSERT_TRUE(program.write("paper-end off"));
    std::string line = program.readLine();
    EXPECT_EQ(line, "receipt 1 " + directory.file("receipt-0001.png"));
    EXPECT_EQ(program.readLine(), "  full cut");
    ::close(s);
    EXPECT_EQ(program.quit(), 0);
    EXPECT_EQ(readFile(directory.file("receipt-0001.txt")), "Segurado\n");
    EXPECT_NE(readFile(directory.file("receipt-0001.jsonl"))
                  .find("{\"type\":\"resumed\",\"held_bytes\":\"12\"}"),
              std::string::npos);
}

// With --no-process-id the program answers nothing to GS ( H, as a printer
// that does not know it: the reply to the request behind it comes first.
TEST(Program, WithNoProcessIdLeavesTheProcessIdUnanswered) {
    RunningProgram program({"tcp", "--address", "127.0.24.20:9100", "--no-process-id"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readLine(), "ready 127.0.24.20:9100");
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9100);
    ::inet_pton(AF_INET, "127.0.24.20", &to.sin_addr);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string job = std::string(
        "\x1d(H\x06\x00\x30\x30"
        "0001"
        "\x10\x04\x01",
        14);
    ASSERT_EQ(::send(s, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    char reply = 0;
    pollfd pfd{s, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 10000), 0);
    ASSERT_EQ(::recv(s, &reply, 1, 0), 1);
    EXPECT_EQ(reply, '\x16');
    ::close(s);
    EXPECT_EQ(program.quit(), 0);
}

// With --web the program serves the live view too, on any free port when
// given port 0, and names its address; the page sees the changes made on
// standard input.
TEST(Program, ServesTheLiveViewWithWeb) {
    RunningProgram program({"tcp", "--address", "127.0.3.30:9100", "--web", "127.0.3.30:0"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readLine(), "ready 127.0.3.30:9100");
    std::string web = program.readLine();
    const std::string prefix = "web http://127.0.3.30:";
    ASSERT_EQ(web.compare(0, prefix.size(), prefix), 0) << web;
    int port = std::atoi(web.c_str() + prefix.size());
    ASSERT_GT(port, 0) << web;
    EXPECT_EQ(web, prefix + std::to_string(port) + "/");

    httplib::Client client("127.0.3.30", port);
    client.set_read_timeout(10);
    auto page = client.Get("/");
    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_NE(page->body.find("data-switch=\"cover-open\""), std::string::npos);
    ASSERT_TRUE(program.write("cover-open on"));
    // The change is read on another thread: ask until it shows.
    std::string state;
    for (int i = 0; i < 100 && state.find("\"cover-open\":true") == std::string::npos; ++i) {
        if (i) ::usleep(20000);
        auto answer = client.Get("/api/state");
        state = answer ? answer->body : "";
    }
    EXPECT_NE(state.find("\"cover-open\":true"), std::string::npos) << state;
    EXPECT_EQ(program.quit(), 0);
}

}  // namespace
}  // namespace quilvane::vprinter
