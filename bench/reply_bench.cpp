// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer replies: VEK_Le_Status and VEK_IniciaPorta against the virtual
// printer over loopback TCP and over a pseudo-terminal, with the fixed waits
// and with the waits that end with the reply (EsperaResposta=curta), and one
// bare round trip of a status request on the same transport for scale.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "frame/library_state.h"
#include "pty_transport.h"
#include "quilvane.h"
#include "session.h"
#include "virtual_printer.h"
#include "virtual_tcp_printer.h"

namespace quilvane::bench {
namespace {

constexpr int kRoundTripTimeoutMs = 5000;
// The fixed waits of one call; with the short waits, a call that takes
// them all got no reply (the wait is bounded by them, and the virtual
// printer answers at once).
constexpr int kStatusFixedMs = 750;
constexpr int kOpenFixedMs = 900;

// The virtual printer on the first free loopback address of 127.13.0.x. It
// is a printer of its own, not the terminal's: one printer behind two
// transports would send what it owes one host (an answer it held, a
// status packet) to whichever transport asks first.
VirtualTcpPrinter& tcpPrinter() {
    static VirtualTcpPrinter printer("127.13.0.");
    return printer;
}

struct PtyPrinter {
    vprinter::VirtualPrinter printer;
    // A name holding "TTY" is a serial port to the library.
    vprinter::PtyTransport transport{printer, workDirectory() + "/ttyBENCH"};
};

vprinter::PtyTransport& ptyPrinter() {
    static PtyPrinter printer;
    return printer.transport;
}

// The port name of a transport, empty when it could not be set up.
std::string portName(bool tcp) {
    if (tcp) return tcpPrinter().transport ? tcpPrinter().address : "";
    return ptyPrinter().open() ? ptyPrinter().portName() : "";
}

void setWaits(bool shortWaits) {
    loadLibrary();
    VEK_DefineOpcao("EsperaResposta", shortWaits ? "curta" : "fixa");
    // "recv failed" and the like go nowhere while the rows are measured.
    VEK_DefineOpcao("Diagnosticos", "nenhum");
}

// Whether the open port is the transport's: a TCP client, or a serial
// port on the terminal.
bool onTransport(bool tcp) {
    return libraryState().currentDevice->kind() == (tcp ? kTcpDevice : kSerialDevice);
}

// Whether a call that started at start was answered: with the short waits,
// one that took all of its fixed waits was not.
bool answeredInTime(std::chrono::steady_clock::time_point start, bool shortWaits, int fixedMs) {
    return !shortWaits ||
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(fixedMs);
}

void BM_Status(benchmark::State& state, bool tcp, bool shortWaits) {
    setWaits(shortWaits);
    std::string port = portName(tcp);
    if (port.empty() || VEK_IniciaPorta(port.c_str()) != 1 || !onTransport(tcp)) {
        state.SkipWithError("the virtual printer could not be opened");
        VEK_FechaPorta();
        return;
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (VEK_Le_Status() != 24) {
            state.SkipWithError("the status is not ready (24)");
            break;
        }
        if (!answeredInTime(start, shortWaits, kStatusFixedMs)) {
            state.SkipWithError("the status reply did not end the wait");
            break;
        }
    }
    VEK_FechaPorta();
}

void BM_Open(benchmark::State& state, bool tcp, bool shortWaits) {
    setWaits(shortWaits);
    std::string port = portName(tcp);
    if (port.empty()) {
        state.SkipWithError("the virtual printer could not be set up");
        return;
    }
    LibraryState& library = libraryState();
    for (auto _ : state) {
        // Filled again only by the printer's answer to this open.
        library.firmwareVersion[0] = '\0';
        auto start = std::chrono::steady_clock::now();
        if (VEK_IniciaPorta(port.c_str()) != 1 || !onTransport(tcp) ||
            library.firmwareVersion[0] == '\0' || library.lineColumns != 48) {
            state.SkipWithError("the open or the identification failed");
            break;
        }
        if (!answeredInTime(start, shortWaits, kOpenFixedMs)) {
            state.SkipWithError("the identification replies did not end the waits");
            break;
        }
    }
    VEK_FechaPorta();
}

// One status request and its one-byte reply on fd, without the library.
bool roundTrip(int fd) {
    const unsigned char request[3] = {0x10, 0x04, 0x01};
    if (::write(fd, request, sizeof request) != static_cast<ssize_t>(sizeof request)) return false;
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, kRoundTripTimeoutMs) <= 0) return false;
    unsigned char reply = 0;
    return ::read(fd, &reply, 1) == 1;
}

void timeRoundTrips(benchmark::State& state, int fd) {
    if (fd < 0) {
        state.SkipWithError("no connection to the virtual printer");
        return;
    }
    for (auto _ : state) {
        if (!roundTrip(fd)) {
            state.SkipWithError("no reply");
            break;
        }
    }
    ::close(fd);
}

void BM_TcpRoundTrip(benchmark::State& state) {
    int fd = -1;
    if (tcpPrinter().transport) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(9100);
        ::inet_pton(AF_INET, tcpPrinter().address.c_str(), &where.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    timeRoundTrips(state, fd);
}

void BM_PtyRoundTrip(benchmark::State& state) {
    int fd = -1;
    if (ptyPrinter().open()) {
        fd = ::open(ptyPrinter().terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    timeRoundTrips(state, fd);
}

// The fixed waits take 750 ms a status and 900 ms an open: a few of them do.
BENCHMARK_CAPTURE(BM_Status, tcp_fixed, true, false)
    ->Name("reply/status_tcp_fixed")
    ->Iterations(2)
    ->Repetitions(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Status, tcp_short, true, true)
    ->Name("reply/status_tcp_short")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Status, pty_fixed, false, false)
    ->Name("reply/status_pty_fixed")
    ->Iterations(2)
    ->Repetitions(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Status, pty_short, false, true)
    ->Name("reply/status_pty_short")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, tcp_fixed, true, false)
    ->Name("reply/open_tcp_fixed")
    ->Iterations(2)
    ->Repetitions(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, tcp_short, true, true)
    ->Name("reply/open_tcp_short")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, pty_fixed, false, false)
    ->Name("reply/open_pty_fixed")
    ->Iterations(2)
    ->Repetitions(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, pty_short, false, true)
    ->Name("reply/open_pty_short")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpRoundTrip)
    ->Name("reply/round_trip_tcp")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PtyRoundTrip)
    ->Name("reply/round_trip_pty")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quilvane::bench
