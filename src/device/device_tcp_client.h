#pragma once

#include "device/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

struct TcpSettings {
    int port = 0;
    char address[50] = {};
};

// A network printer that takes raw print data on a TCP port. All clients
// share the one process-wide socket: only one connection exists at a time.
class DeviceTCPClient : public DeviceInterfaceCOM {
public:
    int configure(const char* settings) override;
    int open(const char* name) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    int close() override;
    int read(unsigned char* buffer, int count) override;
    int kind() override { return kTcpDevice; }
    bool waitForInput(int timeoutMs) override;

    const TcpSettings& settings() const { return settings_; }

private:
    int connect();
    int send(const unsigned char* bytes, int count);
    TcpSettings settings_;
};

// The process-wide socket, kNoSocket when none is held.
platform::SocketHandle tcpSocket();

// How long a write waits for the printer to take more data before it fails.
inline constexpr int kDefaultTcpSendTimeoutMs = 10000;

}  // namespace quilvane
