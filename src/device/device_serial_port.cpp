// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_serial_port.h"

#include <cstdio>
#include <cstring>

#include "device/reply_wait.h"
#include "frame/library_state.h"
#include "frame/report.h"

namespace quilvane {

DeviceSerialPort::~DeviceSerialPort() {
    close();
}

int DeviceSerialPort::configure(const char* settings) {
    // The framing record holds 7 characters; a longer text is cut there and
    // then refused by open as an invalid mode.
    std::snprintf(settings_.mode, sizeof settings_.mode, "%s", settings ? settings : "");
    return 0;
}

// Builds the device-control definition from the rate and the framing text.
bool DeviceSerialPort::buildDefinition() {
    static const int kRates[] = {110,   300,   600,    1200,   2400,   4800,   9600,   19200,
                                 38400, 57600, 115200, 128000, 256000, 500000, 1000000};
    bool rateKnown = false;
    for (int rate : kRates) rateKnown = rateKnown || rate == settings_.baud;
    if (!rateKnown) {
        report("invalid baudrate\n");
        return false;
    }
    const char* mode = settings_.mode;
    if (std::strlen(mode) != 3) {
        report("invalid mode \"%s\"\n", mode);
        return false;
    }
    const char* data = nullptr;
    switch (mode[0]) {
        case '5':
            data = " data=5";
            break;
        case '6':
            data = " data=6";
            break;
        case '7':
            data = " data=7";
            break;
        case '8':
            data = " data=8";
            break;
        default:
            report("invalid number of data-bits '%c'\n", mode[0]);
            return false;
    }
    const char* parity = nullptr;
    switch (mode[1]) {
        case 'N':
        case 'n':
            parity = " parity=n";
            break;
        case 'E':
        case 'e':
            parity = " parity=e";
            break;
        case 'O':
        case 'o':
            parity = " parity=o";
            break;
        default:
            report("invalid parity '%c'\n", mode[1]);
            return false;
    }
    const char* stop = nullptr;
    switch (mode[2]) {
        case '1':
            stop = " stop=1";
            break;
        case '2':
            stop = " stop=2";
            break;
        default:
            report("invalid number of stop bits '%c'\n", mode[2]);
            return false;
    }
    std::snprintf(settings_.dcbText, sizeof settings_.dcbText, "baud=%d%s%s%s dtr=on rts=on",
                  settings_.baud, data, parity, stop);
    return true;
}

int DeviceSerialPort::open(const char* name) {
    if (!name || name[0] == '\0') return 1;
    if (!buildDefinition()) return 1;
    // One handle per device: a second open without a close in between
    // would otherwise leave the first handle (and the port) held for good.
    close();
    settings_.handle = platform::serialOpen(name);
    if (settings_.handle == platform::kNoSerialHandle) {
        report("unable to open comport\n");
        return 1;
    }
    switch (platform::serialConfigure(settings_.handle, settings_.dcbText)) {
        case platform::SerialSetup::Ok:
            return 0;
        case platform::SerialSetup::DefinitionRefused:
            report("unable to set comport dcb settings\n");
            break;
        case platform::SerialSetup::StateRefused:
            report("unable to set comport cfg settings\n");
            break;
        case platform::SerialSetup::TimeoutsRefused:
            report("unable to set comport time-out settings\n");
            break;
    }
    close();
    return 1;
}

// A port that takes nothing within the device write bound fails the byte, as
// a TCP printer that stops reading fails its write. Other outcomes of a
// single byte are not examined.
int DeviceSerialPort::writeByte(int b) {
    if (settings_.handle == platform::kNoSerialHandle) return 0;
    return platform::serialWriteByte(settings_.handle, static_cast<unsigned char>(b),
                                     libraryState().tcpSendTimeoutMs) ==
                   platform::SerialWrite::TimedOut
               ? 1
               : 0;
}

int DeviceSerialPort::write(const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (settings_.handle == platform::kNoSerialHandle ||
            platform::serialWriteByte(settings_.handle, bytes[i],
                                      libraryState().tcpSendTimeoutMs) !=
                platform::SerialWrite::Written)
            return 1;
    }
    return 0;
}

int DeviceSerialPort::close() {
    if (settings_.handle != platform::kNoSerialHandle) platform::serialClose(settings_.handle);
    settings_.handle = platform::kNoSerialHandle;
    return 1;
}

bool DeviceSerialPort::waitForInput(int timeoutMs) {
    if (settings_.handle == platform::kNoSerialHandle)
        return DeviceInterfaceCOM::waitForInput(timeoutMs);
    return inputWaited(*this, platform::serialWaitReadable(settings_.handle, timeoutMs), timeoutMs);
}

int DeviceSerialPort::read(unsigned char* buffer, int count) {
    if (settings_.handle == platform::kNoSerialHandle) return 0;
    return platform::serialRead(settings_.handle, buffer, count);
}

void DeviceSerialPort::discardInput() {
    if (settings_.handle != platform::kNoSerialHandle)
        platform::serialDiscardInput(settings_.handle);
}

}  // namespace quilvane
