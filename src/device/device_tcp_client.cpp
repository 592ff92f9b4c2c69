// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_tcp_client.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "device/network_name.h"
#include "device/reply_wait.h"
#include "device/select_port.h"
#include "frame/library_state.h"
#include "frame/report.h"

namespace quilvane {
namespace {

// Replaced by tests while printers of other threads may be opening: each
// open takes a copy of the lookup under the lock.
std::mutex gLookupMutex;

HostLookup& hostLookup() {
    static HostLookup lookup;
    return lookup;
}

HostLookup currentHostLookup() {
    std::lock_guard<std::mutex> lock(gLookupMutex);
    return hostLookup();
}

}  // namespace

void replaceHostLookup(HostLookup lookup) {
    std::lock_guard<std::mutex> lock(gLookupMutex);
    hostLookup() = std::move(lookup);
}

DeviceTCPClient::~DeviceTCPClient() {
    drop();
}

void DeviceTCPClient::releaseSocketLibrary() {
    // Each successful start is released exactly once, after the device's
    // socket is closed.
    if (libraryStarted_) {
        libraryStarted_ = false;
        platform::socketLibraryRelease();
    }
}

void DeviceTCPClient::drop() {
    if (socket_ != platform::kNoSocket) {
        platform::socketShutdownSend(socket_);
        platform::socketClose(socket_);
        socket_ = platform::kNoSocket;
    }
    releaseSocketLibrary();
    failedWithSocket_ = false;
}

int DeviceTCPClient::failWithSocket(platform::SocketHandle socket) {
    platform::socketClose(socket);
    releaseSocketLibrary();
    failedWithSocket_ = true;
    return 1;
}

int DeviceTCPClient::configure(const char* settings) {
    settings_.port = settings ? std::atoi(settings) : 0;
    return 1;
}

int DeviceTCPClient::open(const char* name) {
    if (!name) name = "";
    // The address record holds 49 characters; a longer text is no address.
    if (std::strlen(name) >= sizeof settings_.address) return 1;
    std::memcpy(settings_.address, name, std::strlen(name) + 1);
    return connect();
}

int DeviceTCPClient::connect() {
    drop();

    if (!platform::socketLibraryStart()) {
        report("Winsock error - Winsock initialization failed\r\n");
        return 1;
    }
    libraryStarted_ = true;

    platform::SocketHandle socket = platform::socketOpenTcp();
    if (socket == platform::kNoSocket) {
        report("Winsock error - Socket creation Failed!\r\n");
        releaseSocketLibrary();
        return 1;
    }

    NetworkName name;
    if (!splitNetworkName(settings_.address, name)) {
        // An empty name fails quietly, as it always has.
        if (settings_.address[0] != '\0') reportUnknownPortName(settings_.address);
        return failWithSocket(socket);
    }
    // A port in the name wins over the configured one.
    std::uint16_t port =
        static_cast<std::uint16_t>((name.port >= 0 ? name.port : settings_.port) & 0xFFFF);
    ConnectBudget budget(libraryState().connectTimeoutMs);

    std::uint32_t address = 0;
    if (platform::parseIPv4Address(name.host.c_str(), address)) {
        if (!platform::socketConnectWithin(socket, platform::ipv4SocketAddress(address, port),
                                           budget.left())) {
            report("Failed to establish connection with server\r\n");
            return failWithSocket(socket);
        }
        socket_ = socket;
        platform::socketSetNonBlocking(socket_);
        return 0;
    }
    platform::socketClose(socket);
    return connectByName(name.host, port, budget);
}

// A host name or an IPv6 address; the lookup and the connects share the
// budget. One address is connected as a dotted one is; several are tried
// staggered, so that one that never answers cannot use up the open's time.
int DeviceTCPClient::connectByName(const std::string& host, std::uint16_t port,
                                   const ConnectBudget& budget) {
    std::vector<platform::SocketAddress> addresses;
    const HostLookup lookup = currentHostLookup();
    platform::ResolveStatus found =
        lookup ? lookup(host.c_str(), port, budget.left(), addresses)
               : platform::resolveHost(host.c_str(), port, budget.left(), addresses);
    if (found != platform::ResolveStatus::Resolved || budget.spent()) {
        if (found == platform::ResolveStatus::NotFound)
            report("unable to resolve host name \"%s\"\n", host.c_str());
        else
            report("unable to resolve host name \"%s\" within %d ms (TempoConexao)\n", host.c_str(),
                   budget.limit());
        releaseSocketLibrary();
        return 1;
    }
    if (addresses.size() == 1) {
        platform::SocketHandle socket = platform::socketOpenStream(addresses[0].family);
        if (socket != platform::kNoSocket) {
            if (platform::socketConnectWithin(socket, addresses[0], budget.left()))
                socket_ = socket;
            else
                platform::socketClose(socket);
        }
    } else {
        socket_ = connectStaggered(addresses, budget);
    }
    if (socket_ != platform::kNoSocket) {
        platform::socketSetNonBlocking(socket_);
        return 0;
    }
    report("Failed to establish connection with server\r\n");
    releaseSocketLibrary();
    return 1;
}

// Hands every byte to the connection. The socket is non-blocking, so a large
// buffer goes out in several sends, waiting for the printer to take more in
// between; no progress within the send time-out is a failure.
int DeviceTCPClient::send(const unsigned char* bytes, int count) {
    if (socket_ == platform::kNoSocket) {
        report(failedWithSocket_ ? "Send failed\n" : "Unable to connect to server!\n");
        return 1;
    }
    std::size_t left = count > 0 ? static_cast<std::size_t>(count) : 0;
    do {  // at least one send, also of nothing
        std::size_t sent = 0;
        platform::SendStatus status = platform::socketSend(socket_, bytes, left, sent);
        if (status == platform::SendStatus::Sent && (sent > 0 || left == 0)) {
            bytes += sent;
            left -= sent;
            continue;
        }
        if (status != platform::SendStatus::Failed &&
            platform::socketWaitWritable(socket_, libraryState().tcpSendTimeoutMs) ==
                platform::WaitStatus::Ready)
            continue;
        report("Send failed\n");
        return 1;
    } while (left > 0);
    return 0;
}

int DeviceTCPClient::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    return send(&byte, 1);
}

int DeviceTCPClient::write(const unsigned char* bytes, int count) {
    return send(bytes, count);
}

int DeviceTCPClient::close() {
    drop();
    return 1;
}

bool DeviceTCPClient::waitForInput(int timeoutMs) {
    if (socket_ == platform::kNoSocket) return DeviceInterfaceCOM::waitForInput(timeoutMs);
    return inputWaited(*this, platform::socketWaitReadable(socket_, timeoutMs), timeoutMs);
}

int DeviceTCPClient::read(unsigned char* buffer, int count) {
    int n = socket_ == platform::kNoSocket ? -1 : platform::socketReceive(socket_, buffer, count);
    if (n < 0) {
        report("recv failed\n");
        return 0;
    }
    return n;
}

void DeviceTCPClient::discardInput() {
    // As much as the earlier bounded reads took away: 64 reads of 64 bytes.
    if (socket_ != platform::kNoSocket) platform::socketDiscardInput(socket_, 64 * 64);
}

}  // namespace quilvane
