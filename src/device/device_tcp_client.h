// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "device/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

struct TcpSettings {
    int port = 0;
    char address[50] = {};
};

// The time an open may take ("TempoConexao"): 0 for no limit of the
// library's own.
class ConnectBudget {
  public:
    explicit ConnectBudget(int limitMs)
        : limit_(limitMs > 0 ? limitMs : 0), start_(std::chrono::steady_clock::now()) {}
    int limit() const { return limit_; }
    // Milliseconds left, at least 1 while any remain; 0 when unlimited.
    int left() const {
        if (limit_ == 0) return 0;
        long long rest = limit_ - used();
        return rest < 1 ? 1 : static_cast<int>(rest);
    }
    bool spent() const { return limit_ != 0 && used() >= limit_; }

  private:
    long long used() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    int limit_;
    std::chrono::steady_clock::time_point start_;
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

// How long a write waits for the printer to take more data before it fails.
inline constexpr int kDefaultTcpSendTimeoutMs = 10000;

}  // namespace quilvane
