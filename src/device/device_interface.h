// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer connection as every printing function sees it.
#pragma once

namespace quilvane {

// One printer connection. write and writeByte report 0 for success; read
// returns at once with the bytes that have already arrived and adds no
// terminating zero. Diagnostics go through report(): to the host's standard
// output unless the option Diagnosticos sends them to the call log or nowhere.
class DeviceInterfaceCOM {
  public:
    // The settings text: the framing ("8N1") for a serial port, the port
    // number for TCP.
    virtual int configure(const char* settings) {
        (void)settings;
        return 0;
    }
    // 0 opened, 1 failed.
    virtual int open(const char* name) {
        (void)name;
        return 0;
    }
    // Sends the low 8 bits of b.
    virtual int writeByte(int b) {
        (void)b;
        return 0;
    }
    // 0 when every byte went out in order, non-zero otherwise.
    virtual int write(const unsigned char* bytes, int count) {
        (void)bytes;
        (void)count;
        return 0;
    }
    virtual int close() { return 0; }
    // Number of bytes placed in the buffer, 0 when none.
    virtual int read(unsigned char* buffer, int count) {
        (void)buffer;
        (void)count;
        return 0;
    }
    // 0 serial port, 1 TCP client, 2 device file, 3 printer queue, 4 USB
    // printer.
    virtual int kind() { return 0; }
    // Throws away replies that have arrived and were never read, without a
    // message, so that a late reply cannot answer the next request. This
    // default reads them away (bounded, so a device that never stops talking
    // cannot hold the caller); devices whose read reports an empty read
    // override it.
    virtual void discardInput() {
        unsigned char scrap[64];
        for (int round = 0; round < 64; ++round)
            if (read(scrap, sizeof scrap) <= 0) return;
    }
    // Waits at most timeoutMs for input from the printer: false when the
    // time ran out and none came, true when some may be waiting (read
    // tells). A device that cannot tell waits the whole time.
    virtual bool waitForInput(int timeoutMs);
    virtual ~DeviceInterfaceCOM() = default;

    // Beyond the seven operations, for devices that need them:
    // Called when the outermost exported call returns; a device that gathers
    // the call's writes hands them on here. 0 done, 1 failed.
    virtual int callEnded() { return 0; }
    // Called where a receipt ends without a cut reaching the printer (the
    // cutter turned off); a device that hands a receipt on as one job ends
    // the job there.
    virtual void receiptEnded() {}
    // Whether the printer can answer through this device at all; the
    // identification queries are not sent to one that cannot.
    virtual bool canReply() { return true; }
};

enum DeviceKind {
    kSerialDevice = 0,
    kTcpDevice = 1,
    kDeviceFile = 2,
    kPrinterQueue = 3,
    kUsbPrinter = 4,
};

}  // namespace quilvane
