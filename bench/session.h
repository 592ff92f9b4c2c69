// SPDX-License-Identifier: LGPL-2.1-or-later
// The library as the in-process benchmarks drive it: loaded once, logging
// off, its files in a temporary directory, and whichever device a benchmark
// needs made current with the port gate open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "byte_sink.h"
#include "frame/device_interface.h"

namespace quilvane::bench {

// The kind of a device no port name makes (see AppendDevice::kind).
inline constexpr int kNoPortKind = -1;

// A device whose writes cost no more than appending to memory: write appends
// the block, writeByte one byte. Benchmarks clear it between iterations; the
// buffer keeps its capacity.
class AppendDevice : public DeviceInterfaceCOM {
  public:
    int open(const char*) override { return 0; }
    int close() override { return 0; }
    // No kind of the library's own. The default kind is a serial port, and
    // the library keeps a serial device across opens of serial port names:
    // a later VEK_IniciaPorta of a pseudo-terminal would "open" this device,
    // which never answers, instead of the terminal.
    int kind() override { return kNoPortKind; }
    int read(unsigned char*, int) override { return 0; }
    int writeByte(int b) override {
        bytes.push_back(static_cast<char>(b));
        return 0;
    }
    int write(const unsigned char* data, int count) override {
        if (count > 0) bytes.insert(bytes.end(), data, data + count);
        return 0;
    }
    std::vector<char> bytes;
};

// Loads the library on first use (in the working directory, so that no
// config.ini switches logging on).
void loadLibrary();
// Makes the device current, closing the one before, and opens the gate.
DeviceInterfaceCOM& makeCurrent(std::unique_ptr<DeviceInterfaceCOM> device);
AppendDevice& useAppendDevice();
// Connects a fresh TCP client to the run's loopback printer; false when the
// connection failed.
bool useLoopbackPrinter();
// The same with the calling thread's current printer and the loopback
// printer given.
bool connectLoopbackPrinter(LoopbackPrinter& printer);
LoopbackPrinter& loopbackPrinter();

// The run's temporary directory: current directory and TEMP of the process.
const std::string& workDirectory();
void setWorkDirectory(const std::string& path);

// 115200 baud with 8N1 framing moves 11,520 bytes a second.
inline constexpr double kWireBytesPerSecond = 115200.0 / 10.0;

}  // namespace quilvane::bench
