// SPDX-License-Identifier: LGPL-2.1-or-later
// Replies read as soon as they are complete (EsperaResposta=curta), over a
// loopback TCP connection and a pseudo-terminal, against a printer whose
// replies come at once, late within the wait, in pieces, not at all, or
// followed by a stray byte. The results are those of the fixed waits; only
// lower bounds of time are asserted, and one generous upper bound for
// replies that come at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

// A piece of a reply and how long the printer waits before sending it.
struct Piece {
    int delayMs;
    std::string bytes;
};
using Script = std::map<std::string, std::vector<Piece>>;

// The printer's side of a connection: it reads the requests and answers
// each 3-byte request of its script with the script's pieces; a request
// without an entry gets no answer.
class ScriptedPrinter {
  public:
    explicit ScriptedPrinter(Script script) : script_(std::move(script)) {}
    ~ScriptedPrinter() { stop(); }

    // Serves fd (owned from here on) on a thread of its own. With listening
    // set, fd is a listener whose first connection is served.
    void serve(int fd, bool listening) {
        thread_ = std::thread([this, fd, listening] { run(fd, listening); });
    }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Every byte the printer received; read it once stop() has returned.
    const std::string& received() const { return received_; }

  private:
    // Waits up to 20 ms for input on fd; false when it is time to stop.
    bool waitForInput(int fd, bool& ready) {
        pollfd pfd{fd, POLLIN, 0};
        ready = ::poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN);
        return !stopping_;
    }

    void run(int fd, bool listening) {
        int connection = fd;
        bool ready = false;
        if (listening) {
            connection = -1;
            while (connection < 0 && waitForInput(fd, ready))
                if (ready) connection = ::accept(fd, nullptr, nullptr);
            ::close(fd);
            if (connection < 0) return;
        }
        std::string pending;
        while (waitForInput(connection, ready)) {
            if (!ready) continue;
            char bytes[64];
            ssize_t n = ::read(connection, bytes, sizeof bytes);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.append(bytes, static_cast<std::size_t>(n));
            received_.append(bytes, static_cast<std::size_t>(n));
            while (pending.size() >= 3) {
                auto entry = script_.find(pending.substr(0, 3));
                pending.erase(0, 3);
                if (entry == script_.end()) continue;
                for (const Piece& piece : entry->second) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(piece.delayMs));
                    if (::write(connection, piece.bytes.data(), piece.bytes.size()) < 0) break;
                }
            }
        }
        ::close(connection);
    }

    Script script_;
    std::string received_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

const std::string kModel = "\x1D\x49\x43";
const std::string kVersion = "\x1D\x49\x41";
const std::string kDate = "\x1D\x49\x44";
const std::string kOffline("\x10\x04\x02", 3);
const std::string kPaper("\x10\x04\x04", 3);
const std::string kPrinter("\x10\x04\x01", 3);

// Replies with a string holding a zero byte.
std::string withZero(const char* text) {
    return std::string(text) + '\0';
}

enum class Transport { Tcp, Pty };

// Serves the printer on a TCP listener at address (port 9100) or on a new
// pseudo-terminal, and gives the port name the library opens; empty when
// that failed.
std::string serveOn(ScriptedPrinter& printer, Transport transport, const std::string& address,
                    const TemporaryDirectory& directory) {
    if (transport == Transport::Tcp) {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(9100);
        ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(listener, 1) != 0) {
            ::close(listener);
            return "";
        }
        printer.serve(listener, true);
        return address;
    }
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "";
    std::string slave = ::ptsname(master);
    // A name holding "TTY" is a serial port, as "COM" is.
    std::string link = directory.file("TTYprinter");
    if (::symlink(slave.c_str(), link.c_str()) != 0) return "";
    printer.serve(master, false);
    return link;
}

struct ReplyCase {
    const char* name;
    Script script;
    int status;     // VEK_Le_Status after the open
    int columns;    // after VEK_IniciaPorta
    int minimumMs;  // the open and the status together take at least this
    int maximumMs;  // and at most this; 0 for no bound
};

Script answering(int delayMs) {
    return {{kModel, {{delayMs, withZero("_GP-80300")}}},
            {kVersion, {{delayMs, withZero("_V1.3AC")}}},
            {kDate, {{delayMs, withZero("_DT:2020-01-02")}}},
            {kOffline, {{delayMs, "\x12"}}},
            {kPaper, {{delayMs, "\x12"}}},
            {kPrinter, {{delayMs, "\x12"}}}};
}

const ReplyCase kReplyCases[] = {
    // At once: far below the 900 ms of the open and the 750 ms of the status.
    {"Immediate", answering(0), 24, 64, 0, 1200},
    // Each reply 40 ms late: still within every wait, six of them.
    {"LateWithinTheWait", answering(40), 24, 64, 6 * 40, 0},
    // The identification replies in pieces: the wait lasts to the zero byte.
    {"InPieces",
     {{kModel, {{0, "_GP-"}, {40, withZero("80300")}}},
      {kVersion, {{0, "_V1"}, {40, ".3A"}, {40, withZero("C")}}},
      {kDate, {{0, withZero("_DT:2020-01-02")}}},
      {kOffline, {{0, "\x12"}}},
      {kPaper, {{0, "\x12"}}},
      {kPrinter, {{0, "\x12"}}}},
     24,
     64,
     120,
     0},
    // No answer: every wait is taken whole (three of 300 ms, two of 250 ms).
    {"Missing", {}, 0, 48, 3 * 300 + 2 * 250, 0},
    // A cover-open answer only: the status stops at the first request.
    {"CoverOpenOnly", {{kOffline, {{0, "\x16"}}}}, 9, 48, 3 * 300, 0},
};

struct ReplyParam {
    Transport transport;
    int index;
};

class ShortReplyTest : public LibraryTest, public ::testing::WithParamInterface<ReplyParam> {
  protected:
    const ReplyCase& replyCase() const { return kReplyCases[GetParam().index]; }

    // Starts the printer and gives the port name to open.
    std::string startPrinter() {
        printer_ = std::make_unique<ScriptedPrinter>(replyCase().script);
        return serveOn(*printer_, GetParam().transport,
                       "127.0.1." + std::to_string(150 + GetParam().index), *directory_);
    }

    std::unique_ptr<ScriptedPrinter> printer_;
};

TEST_P(ShortReplyTest, GiveTheResultsOfTheFixedWaits) {
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    std::string port = startPrinter();
    ASSERT_FALSE(port.empty());
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);
    EXPECT_EQ(libraryState().lineColumns, replyCase().columns);
    EXPECT_EQ(VEK_Le_Status(), replyCase().status);
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    if (replyCase().columns == 64) {
        EXPECT_STREQ(libraryState().firmwareVersion, "1.0AQ");
        EXPECT_STREQ(libraryState().firmwareDate, "2020-01-02");
    }
    EXPECT_GE(spent, replyCase().minimumMs);
    if (replyCase().maximumMs > 0) {
        EXPECT_LT(spent, replyCase().maximumMs);
    }
    VEK_FechaPorta();
    printer_->stop();
}

std::vector<ReplyParam> replyParams() {
    std::vector<ReplyParam> params;
    for (Transport transport : {Transport::Tcp, Transport::Pty})
        for (int i = 0; i < static_cast<int>(std::size(kReplyCases)); ++i)
            params.push_back({transport, i});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Printer, ShortReplyTest, ::testing::ValuesIn(replyParams()),
                         [](const ::testing::TestParamInfo<ReplyParam>& info) {
                             bool tcp = info.param.transport == Transport::Tcp;
                             return std::string(tcp ? "Tcp" : "Pty") +
                                    kReplyCases[info.param.index].name;
                         });

// A printer that answers each request 4 ms late and sends one byte more
// 5 ms after the reply, as some do: a line end after an identification
// reply, 7F after a status. With the short waits that byte may come after
// the next request has gone out; the replies must still be those the fixed
// waits read.
Script answeringWithStrayBytes() {
    const std::string lineEnd = "\r\n";
    const std::string spare = "\x7F";
    return {{kModel, {{4, withZero("_GP-80300")}, {5, lineEnd}}},
            {kVersion, {{4, withZero("_V1.3AC")}, {5, lineEnd}}},
            {kDate, {{4, withZero("_DT:2020-01-02")}, {5, lineEnd}}},
            {kOffline, {{4, "\x12"}, {5, spare}}},
            {kPaper, {{4, "\x12"}, {5, spare}}},
            {kPrinter, {{4, "\x12"}, {5, spare}}}};
}

struct StrayParam {
    Transport transport;
    bool shortWaits;
};
// Named in CTest's list by its fields, not by its bytes (padding included).
void PrintTo(const StrayParam& param, std::ostream* out) {
    *out << (param.transport == Transport::Tcp ? "tcp" : "pty")
         << (param.shortWaits ? ", curta" : ", fixa");
}

class StrayByteTest : public LibraryTest, public ::testing::WithParamInterface<StrayParam> {};

TEST_P(StrayByteTest, LeavesTheRepliesOfTheFixedWaits) {
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", GetParam().shortWaits ? "curta" : "fixa"), 1);
    ScriptedPrinter printer(answeringWithStrayBytes());
    std::string address = GetParam().shortWaits ? "127.0.10.2" : "127.0.10.1";
    std::string port = serveOn(printer, GetParam().transport, address, *directory_);
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);
    char model[64] = {};
    char version[64] = {};
    char date[64] = {};
    EXPECT_EQ(VEK_LeModelo(model), 1);
    EXPECT_EQ(VEK_LeVersaoFirmware(version), 1);
    EXPECT_EQ(VEK_LeDataVersaoFirmware(date), 1);
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(VEK_Le_Status());
    VEK_FechaPorta();
    printer.stop();

    EXPECT_EQ(libraryState().lineColumns, 64);
    EXPECT_STREQ(libraryState().firmwareVersion, "1.0AQ");
    EXPECT_STREQ(libraryState().firmwareDate, "2020-01-02");
    EXPECT_STREQ(model, "_GP-80300");
    EXPECT_STREQ(version, "1.0AQ");
    EXPECT_STREQ(date, "2020-01-02");
    EXPECT_EQ(statuses, std::vector<int>(3, 24));
    // The same requests in both modes: discarding sends nothing.
    const std::string identification = kModel + kVersion + kDate;
    const std::string status = kOffline + kPaper + kPrinter;
    EXPECT_EQ(printer.received(), identification + identification + status + status + status);
}

INSTANTIATE_TEST_SUITE_P(Printer, StrayByteTest,
                         ::testing::Values(StrayParam{Transport::Tcp, false},
                                           StrayParam{Transport::Tcp, true},
                                           StrayParam{Transport::Pty, false},
                                           StrayParam{Transport::Pty, true}),
                         [](const ::testing::TestParamInfo<StrayParam>& info) {
                             bool tcp = info.param.transport == Transport::Tcp;
                             return std::string(tcp ? "Tcp" : "Pty") +
                                    (info.param.shortWaits ? "ShortWaits" : "FixedWaits");
                         });

}  // namespace
}  // namespace quilvane::testing
