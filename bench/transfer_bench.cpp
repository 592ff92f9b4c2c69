// SPDX-License-Identifier: LGPL-2.1-or-later
// Raw bytes to the printer: VEK_ComandoTX over loopback TCP against a plain
// send loop on the same socket, and the serial device's one write per byte
// on a pseudo-terminal against one bulk write of the same bytes.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "byte_sink.h"
#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "frame/library_state.h"
#include "inputs.h"
#include "platform/platform.h"
#include "quilvane.h"
#include "session.h"

namespace quilvane::bench {
namespace {

constexpr std::size_t kTcpBytes = 16u << 20;
constexpr std::size_t kSerialBytes = 64u << 10;
constexpr int kDeliveryTimeoutMs = 30000;
// How long a line must stay silent before a run starts counting.
constexpr int kQuietMs = 50;

const std::vector<char>& tcpBytes() {
    static const std::vector<char> bytes = patternBytes(kTcpBytes);
    return bytes;
}

// One more transfer, outside the timing, whose bytes the far end keeps and
// compares with what was sent.
bool deliversEveryByte(ByteCounter& received, const std::vector<char>& bytes,
                       const std::function<bool()>& send) {
    received.keep(true);
    const std::uint64_t expected = received.count() + bytes.size();
    bool sent = send() && received.waitFor(expected, kDeliveryTimeoutMs);
    received.keep(false);
    std::string kept = received.takeKept();
    return sent && kept.size() == bytes.size() &&
           std::memcmp(kept.data(), bytes.data(), bytes.size()) == 0;
}

// Times send() with the wait until the far end has every byte.
void timeTransfers(benchmark::State& state, ByteCounter& received, const std::vector<char>& bytes,
                   const std::function<bool()>& send) {
    if (!received.waitQuiet(kQuietMs, kDeliveryTimeoutMs))
        return state.SkipWithError("bytes of an earlier run still arrive");
    for (auto _ : state) {
        const std::uint64_t expected = received.count() + bytes.size();
        if (!send() || !received.waitFor(expected, kDeliveryTimeoutMs)) {
            state.SkipWithError("the printer did not receive every byte");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    if (!deliversEveryByte(received, bytes, send))
        state.SkipWithError("the bytes received differ from the bytes sent");
}

// What a program would write without the library: send until everything is
// taken, waiting for room when the socket is full.
bool plainSend(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            if (::poll(&pfd, 1, kDeliveryTimeoutMs) <= 0) return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Seconds from the start of send() until the far end has every byte; a
// negative value when it failed.
double timedTransfer(ByteCounter& received, std::size_t count, const std::function<bool()>& send) {
    const std::uint64_t expected = received.count() + count;
    auto start = std::chrono::steady_clock::now();
    if (!send() || !received.waitFor(expected, kDeliveryTimeoutMs)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// VEK_ComandoTX and the plain loop take turns on the same connection, the
// one and then the other first, so that both meet the same machine; the
// ratio is that of their median transfer times.
void BM_TcpPair(benchmark::State& state) {
    if (!useLoopbackPrinter()) return state.SkipWithError("no loopback printer");
    // The same connection the library made: its own socket, non-blocking.
    const auto* device = dynamic_cast<DeviceTCPClient*>(libraryState().currentDevice.get());
    if (!device) return state.SkipWithError("the port is not a network printer");
    const int fd = static_cast<int>(device->socket());
    const std::vector<char>& bytes = tcpBytes();
    ByteCounter& received = loopbackPrinter().received();
    const std::function<bool()> library = [&] {
        return VEK_ComandoTX(bytes.data(), static_cast<int>(bytes.size())) == 1;
    };
    const std::function<bool()> plain = [&] { return plainSend(fd, bytes.data(), bytes.size()); };
    if (!received.waitQuiet(kQuietMs, kDeliveryTimeoutMs))
        return state.SkipWithError("bytes of an earlier run still arrive");

    std::vector<double> libraryTimes, plainTimes;
    bool libraryFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (libraryFirst) {
            a = timedTransfer(received, bytes.size(), library);
            b = timedTransfer(received, bytes.size(), plain);
        } else {
            b = timedTransfer(received, bytes.size(), plain);
            a = timedTransfer(received, bytes.size(), library);
        }
        if (a < 0 || b < 0) return state.SkipWithError("the printer did not receive every byte");
        libraryTimes.push_back(a);
        plainTimes.push_back(b);
        libraryFirst = !libraryFirst;
    }
    if (!deliversEveryByte(received, bytes, library) || !deliversEveryByte(received, bytes, plain))
        return state.SkipWithError("the bytes received differ from the bytes sent");
    state.counters["ratio"] = median(libraryTimes) / median(plainTimes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * bytes.size()));
}
BENCHMARK(BM_TcpPair)->Name("tcp/ComandoTX_vs_plain")->UseRealTime()->Unit(benchmark::kMillisecond);

PtyDrain& serialLine() {
    static PtyDrain pty;
    return pty;
}

const std::vector<char>& serialBytes() {
    static const std::vector<char> bytes = patternBytes(kSerialBytes);
    return bytes;
}

void BM_SerialPerByte(benchmark::State& state) {
    PtyDrain& pty = serialLine();
    if (!pty.open()) return state.SkipWithError("no pseudo-terminal");
    auto port = std::make_unique<DeviceSerialPort>();
    port->configure("8N1");
    port->setBaud(115200);
    if (port->open(pty.portName().c_str()) != 0) return state.SkipWithError("port not opened");
    makeCurrent(std::move(port));
    const std::vector<char>& bytes = serialBytes();
    timeTransfers(state, pty.received(), bytes,
                  [&] { return VEK_ComandoTX(bytes.data(), static_cast<int>(bytes.size())) == 1; });
    // Gives the port back for the next benchmark.
    useAppendDevice();
}
BENCHMARK(BM_SerialPerByte)->Name("serial/per_byte")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SerialBulk(benchmark::State& state) {
    PtyDrain& pty = serialLine();
    if (!pty.open()) return state.SkipWithError("no pseudo-terminal");
    platform::SerialHandle handle = platform::serialOpen(pty.portName().c_str());
    if (handle == platform::kNoSerialHandle) return state.SkipWithError("port not opened");
    if (platform::serialConfigure(handle, "baud=115200 data=8 parity=n stop=1 dtr=on rts=on") !=
        platform::SerialSetup::Ok) {
        platform::serialClose(handle);
        return state.SkipWithError("port not configured");
    }
    const int fd = static_cast<int>(handle);
    const std::vector<char>& bytes = serialBytes();
    // The port is non-blocking (serialOpen leaves it so): a write takes what
    // the terminal's queue has room for, and the rest waits for room.
    timeTransfers(state, pty.received(), bytes, [&] {
        const char* next = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(fd, next, left);
            if (n > 0) {
                next += n;
                left -= static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd pfd{fd, POLLOUT, 0};
                if (::poll(&pfd, 1, kDeliveryTimeoutMs) <= 0) return false;
            } else if (!(n < 0 && errno == EINTR)) {
                return false;
            }
        }
        return true;
    });
    platform::serialClose(handle);
}
BENCHMARK(BM_SerialBulk)->Name("serial/bulk")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quilvane::bench
