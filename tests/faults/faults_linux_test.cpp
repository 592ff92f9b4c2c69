// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer faults on Linux: a printer unplugged mid-receipt (a terminal hang-up
// and a TCP reset), and open/close cycles that must not leak descriptors.
// Each fault asserts the result, a time bound, and that the printer got an
// unbroken prefix of what was sent, nothing doubled.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "device/select_port.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

int openDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

// A plain listener on address, port 9100; -1 when it cannot listen.
int listenOn(const char* text) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9100);
    ::inet_pton(AF_INET, text, &address.sin_addr);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FaultLinuxTest : public LibraryTest {};

// The cable is pulled while a receipt goes out byte by byte.
TEST_F(FaultLinuxTest, TerminalHangUpMidReceipt) {
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    auto port = std::make_unique<DeviceSerialPort>();
    port->setBaud(19200);
    ASSERT_EQ(port->open(name), 0);
    libraryState().currentDevice = std::move(port);
    libraryState().portClosed = 0;

    const std::string receipt = pattern(256 * 1024);
    std::string received;
    std::thread printer([&] {
        char buffer[4096];
        while (received.size() < 20000) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(master);  // the hang-up
    });
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ComandoTX(receipt.data(), static_cast<int>(receipt.size())), 0);
    EXPECT_LT(secondsSince(start), 10.0);
    printer.join();
    EXPECT_GE(received.size(), 20000u);
    EXPECT_EQ(received, receipt.substr(0, received.size()));
    // Later calls fail at once too.
    EXPECT_EQ(VEK_ImprimeTexto("after"), 0);
}

// The printer's side resets the connection after taking part of a receipt.
TEST_F(FaultLinuxTest, TcpResetMidReceipt) {
    int listener = listenOn("127.0.5.1");
    ASSERT_GE(listener, 0);

    const std::string receipt = pattern(32 * 1024 * 1024);
    std::string received;
    std::thread printer([&] {
        int connection = ::accept(listener, nullptr, nullptr);
        char buffer[65536];
        while (received.size() < 1000000) {
            ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
    });

    auto device = std::make_unique<DeviceTCPClient>();
    device->configure("9100");
    ASSERT_EQ(device->open("127.0.5.1"), 0);
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    Clock::time_point start = Clock::now();
    // No SIGPIPE may reach the host: the call returns 0.
    EXPECT_EQ(VEK_ComandoTX(receipt.data(), static_cast<int>(receipt.size())), 0);
    EXPECT_LT(secondsSince(start), 10.0);
    printer.join();
    ::close(listener);
    EXPECT_GE(received.size(), 1000000u);
    EXPECT_EQ(received, receipt.substr(0, received.size()));
    EXPECT_EQ(VEK_ImprimeTexto("after"), 0);
}

// A printer on a serial line that stops taking bytes (its reader stopped, an
// adapter hung) fails the write after the same bound as a TCP printer.
TEST_F(FaultLinuxTest, AStalledTerminalFailsTheWriteAfterItsBound) {
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    auto port = std::make_unique<DeviceSerialPort>();
    port->setBaud(19200);
    ASSERT_EQ(port->open(name), 0);
    libraryState().currentDevice = std::move(port);
    libraryState().portClosed = 0;
    libraryState().tcpSendTimeoutMs = 300;

    // Nobody reads the other end: the terminal's queues fill up.
    const std::string receipt = pattern(1024 * 1024);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ComandoTX(receipt.data(), static_cast<int>(receipt.size())), 0);
    double took = secondsSince(start);
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 10.0);
    // The cut's feed ends at its first byte that is not taken.
    start = Clock::now();
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 0);
    EXPECT_LT(secondsSince(start), 10.0);

    // What the printer finds once it reads again is an unbroken prefix.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), receipt.size());
    EXPECT_EQ(received, receipt.substr(0, received.size()));
    VEK_FechaPorta();
    ::close(master);
}

// A host whose standard output is a pipe nobody reads any more (host | true,
// a service whose log reader died) must outlive the library's diagnostics:
// SIGPIPE at its default would end it with status 141.
TEST_F(FaultLinuxTest, AHostWhoseStandardOutputIsAClosedPipeLives) {
    int listener = listenOn("127.0.5.3");
    ASSERT_GE(listener, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(stdout);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // The printer takes the connection and never answers: the
        // identification and the status reads report their empty reads.
        int opened = VEK_IniciaPorta("127.0.5.3");
        int status = VEK_Le_Status();
        // A write on the closed connection reports that nothing is connected.
        VEK_FechaPorta();
        libraryState().portClosed = 0;
        int printed = VEK_ImprimeTexto("x");
        // exit flushes standard output once more, as a host's exit does.
        std::exit(opened == 1 && status == 0 && printed == 0 ? 0 : 3);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(listener);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Opening and closing many times leaves no descriptor behind: terminals,
// sockets, and the switch between the two kinds.
TEST_F(FaultLinuxTest, TenThousandOpenAndCloseCyclesLeakNothing) {
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    std::string link = directory_->file("ttyCYCLE");
    ASSERT_EQ(::symlink(name, link.c_str()), 0);

    int listener = listenOn("127.0.5.2");
    ASSERT_GE(listener, 0);
    // Warm up once over each kind so that lazily opened descriptors of the run
    // time are counted. The kernel completes a connect into the listen queue
    // without an accept, so no thread runs yet.
    selectPort(link.c_str());
    selectPort("127.0.5.2");
    VEK_FechaPorta();
    // Descriptors are counted only while this thread is the only one: the
    // acceptor holds a connection it has taken until it closes it.
    int before = openDescriptors();
    std::atomic<bool> stop{false};
    std::thread acceptor([&] {
        while (!stop) {
            int connection = ::accept(listener, nullptr, nullptr);
            if (connection >= 0) ::close(connection);
        }
    });
    // Failures are counted, not asserted, so that the acceptor is always
    // stopped before the test ends.
    int failedOpens = 0, failedCloses = 0;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        const char* port = cycle % 2 ? "127.0.5.2" : link.c_str();
        failedOpens += selectPort(port) != 0;
        failedCloses += VEK_FechaPorta() != 1;
    }
    // Opening again without closing first replaces the earlier connection.
    for (int cycle = 0; cycle < 200; ++cycle)
        failedOpens += selectPort(cycle % 3 ? "127.0.5.2" : link.c_str()) != 0;
    VEK_FechaPorta();
    stop = true;
    ::shutdown(listener, SHUT_RDWR);  // ends the acceptor's accept; the listener stays open
    acceptor.join();
    EXPECT_EQ(failedOpens, 0);
    EXPECT_EQ(failedCloses, 0);
    EXPECT_EQ(openDescriptors(), before);
    ::close(listener);
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace quilvane::testing
