// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer connection as every printing function sees it.
#pragma once

namespace quilvane {

// One printer connection. Diagnostics go through report(): to the host's
// standard output unless the option Diagnosticos sends them to the call log
// or nowhere. The five input and output operations are every device's own.
class DeviceInterfaceCOM {
  public:
    // Called by the port's open, before open, with the settings text: the
    // framing ("8N1") for a serial port, the port number for TCP; 0 taken.
    virtual int configure(const char* settings) {
        (void)settings;
        return 0;
    }
    // Called by the port's open, before open, with the serial rate; a device
    // without a line rate ignores it.
    virtual void setBaud(int baud) { (void)baud; }
    // Called by the port's open with the name it chose the device for: 0
    // opened, 1 failed.
    virtual int open(const char* name) = 0;
    // Called to send one byte, the low 8 bits of b: 0 sent, non-zero failed.
    virtual int writeByte(int b) = 0;
    // Called to send count bytes: 0 when every byte went out in order,
    // non-zero otherwise.
    virtual int write(const unsigned char* bytes, int count) = 0;
    // Called by the port's close, by a replacing open and at unload: 0 closed,
    // non-zero when the device reports a failure.
    virtual int close() = 0;
    // Called to take the printer's replies: returns at once with the number
    // of bytes that have already arrived and been placed in the buffer (0
    // when none), adding no terminating zero.
    virtual int read(unsigned char* buffer, int count) = 0;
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

    // Beyond the operations above, for devices that need them:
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
