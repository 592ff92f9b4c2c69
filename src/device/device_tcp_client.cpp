#include "device/device_tcp_client.h"

#include <cstdlib>
#include <cstring>

#include "device/report.h"
#include "frame/library_state.h"

namespace quilvane {
namespace {

platform::SocketHandle gSocket = platform::kNoSocket;
// Successful starts of the socket library not yet released; each one is
// released exactly once.
int gLibraryStarts = 0;

void releaseSocketLibrary() {
    if (gLibraryStarts > 0) {
        --gLibraryStarts;
        platform::socketLibraryRelease();
    }
}

void dropSocket() {
    if (gSocket != platform::kNoSocket) {
        platform::socketShutdownSend(gSocket);
        platform::socketClose(gSocket);
    }
    releaseSocketLibrary();
    gSocket = platform::kNoSocket;
}

}  // namespace

platform::SocketHandle tcpSocket() { return gSocket; }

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
    if (gSocket != platform::kNoSocket) dropSocket();

    if (!platform::socketLibraryStart()) {
        report("Winsock error - Winsock initialization failed\r\n");
        return 1;
    }
    ++gLibraryStarts;

    gSocket = platform::socketOpenTcp();
    if (gSocket == platform::kNoSocket) {
        report("Winsock error - Socket creation Failed!\r\n");
        releaseSocketLibrary();
        return 1;
    }

    std::uint32_t address = 0;
    if (!platform::parseIPv4Address(settings_.address, address)) return 1;

    std::uint16_t port = static_cast<std::uint16_t>(settings_.port & 0xFFFF);
    if (!platform::socketConnect(gSocket, address, port)) {
        report("Failed to establish connection with server\r\n");
        releaseSocketLibrary();
        return 1;
    }
    platform::socketSetNonBlocking(gSocket);
    return 0;
}

// Hands every byte to the connection. The socket is non-blocking, so a large
// buffer goes out in several sends, waiting for the printer to take more in
// between; no progress within the send time-out is a failure.
int DeviceTCPClient::send(const unsigned char* bytes, int count) {
    if (gSocket == platform::kNoSocket) {
        report("Unable to connect to server!\n");
        return 1;
    }
    std::size_t left = count > 0 ? static_cast<std::size_t>(count) : 0;
    do {  // at least one send, also of nothing
        std::size_t sent = 0;
        platform::SendStatus status = platform::socketSend(gSocket, bytes, left, sent);
        if (status == platform::SendStatus::Sent && (sent > 0 || left == 0)) {
            bytes += sent;
            left -= sent;
            continue;
        }
        if (status != platform::SendStatus::Failed &&
            platform::socketWaitWritable(gSocket, libraryState().tcpSendTimeoutMs) ==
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

int DeviceTCPClient::write(const unsigned char* bytes, int count) { return send(bytes, count); }

int DeviceTCPClient::close() {
    dropSocket();
    return 1;
}

bool DeviceTCPClient::waitForInput(int timeoutMs) {
    if (gSocket == platform::kNoSocket) return DeviceInterfaceCOM::waitForInput(timeoutMs);
    switch (platform::socketWaitReadable(gSocket, timeoutMs)) {
        case platform::WaitStatus::Ready:
            return true;
        case platform::WaitStatus::TimedOut:
            return false;
        case platform::WaitStatus::Failed:
            break;
    }
    return DeviceInterfaceCOM::waitForInput(timeoutMs);
}

int DeviceTCPClient::read(unsigned char* buffer, int count) {
    int n = gSocket == platform::kNoSocket ? -1 : platform::socketReceive(gSocket, buffer, count);
    if (n < 0) {
        report("recv failed\n");
        return 0;
    }
    return n;
}

}  // namespace quilvane
