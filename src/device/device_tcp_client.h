// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/device_interface.h"
#include "device/tcp_connect.h"
#include "platform/platform.h"

namespace quilvane {

struct TcpSettings {
    int port = 0;
    char address[50] = {};
};

// A network printer that takes raw print data on a TCP port. The device owns
// its connection and its start of the socket library, and gives both up when
// it closes or is destroyed; the library keeps one device at a time, so one
// connection exists at a time.
class DeviceTCPClient : public DeviceInterfaceCOM {
  public:
    DeviceTCPClient() = default;
    ~DeviceTCPClient() override;
    DeviceTCPClient(const DeviceTCPClient&) = delete;
    DeviceTCPClient& operator=(const DeviceTCPClient&) = delete;

    int configure(const char* settings) override;
    int open(const char* name) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    int close() override;
    int read(unsigned char* buffer, int count) override;
    int kind() override { return kTcpDevice; }
    void discardInput() override;
    bool waitForInput(int timeoutMs) override;

    const TcpSettings& settings() const { return settings_; }
    // The connection, kNoSocket when none is held.
    platform::SocketHandle socket() const { return socket_; }

  private:
    int connect();
    int connectByName(const std::string& host, std::uint16_t port, const ConnectBudget& budget);
    // Ends an open that made its IPv4 socket and got no connection with it.
    int failWithSocket(platform::SocketHandle socket);
    void releaseSocketLibrary();
    void drop();
    int send(const unsigned char* bytes, int count);

    TcpSettings settings_;
    platform::SocketHandle socket_ = platform::kNoSocket;
    bool libraryStarted_ = false;
    // After an open that failed with its IPv4 socket made (a dotted address
    // that did not connect, a name of no known form) writes report "Send
    // failed", as they always have; after a host name that gave no
    // connection, "Unable to connect to server!".
    bool failedWithSocket_ = false;
};

// How a host name's addresses are found: the system's resolver unless a test
// put a resolver of its own in its place. Nothing outside the library reaches
// this (only the VEK_/ZAL_ functions leave it).
using HostLookup = std::function<platform::ResolveStatus(
    const char* host, std::uint16_t port, int timeoutMilliseconds,
    std::vector<platform::SocketAddress>& addresses)>;
// Replaces the lookup for later opens; an empty one puts the system's back.
void replaceHostLookup(HostLookup lookup);

// How long a write waits for the printer to take more data before it fails.
inline constexpr int kDefaultTcpSendTimeoutMs = 10000;

}  // namespace quilvane
