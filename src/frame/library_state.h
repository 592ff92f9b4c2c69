// SPDX-License-Identifier: LGPL-2.1-or-later
// The one process-wide state of the library.
#pragma once

#include <memory>

#include "device/device_interface.h"

namespace quilvane {

struct LibraryState {
    // Never null between load and unload; replaced only by selectPort.
    std::unique_ptr<DeviceInterfaceCOM> currentDevice;
    unsigned char portClosed = 1;
    int lineColumns = 48;
    int itemLineColumns = 48;
    char firmwareVersion[255] = {};
    char firmwareDate[255] = {};
    int cutFeedLines = 3;
    unsigned char cutterEnabled = 1;
    unsigned char drawerMode = 0;
    unsigned char logEnabled = 0;
    int baudRate = 19200;
    char serialMode[8] = "8N1";
    // How long a device write, TCP or serial, waits for the printer to take
    // more data before it fails.
    int tcpSendTimeoutMs = 10000;
    // The option "TempoConexao": how long opening a network printer may take,
    // 0 for the operating system's own connect time-out.
    int connectTimeoutMs = 0;
};

LibraryState& libraryState();

// The load steps, in order: the barcode builder, a fresh unopened serial
// device, the defaults and the configuration file.
void libraryLoad();
// The unload steps, in order: close the port as the host would, destroy the
// device, destroy the barcode builder.
void libraryUnload();

}  // namespace quilvane
