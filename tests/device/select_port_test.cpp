// SPDX-License-Identifier: LGPL-2.1-or-later
// Choosing the connection kind from the port name.
#include "device/select_port.h"

#include <gtest/gtest.h>

#include "device/device_file.h"
#include "device/device_printer_queue.h"
#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "device/device_usb_printer.h"
#include "library_fixture.h"
#include "platform/port_list.h"

namespace quilvane::testing {
namespace {

enum class Outcome { Kept, NewSerial, NewTcp, NewQueue, NewDeviceFile, NewUsbPrinter };

struct SelectCase {
    const char* name;
    int startKind;
    const char* port;
    Outcome outcome;
};

class SelectPortTest : public LibraryTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectPortTest, ChoosesTheDevice) {
    const SelectCase& c = GetParam();
    RecordingDevice& start = useRecordingDevice();
    start.kindValue = c.startKind;
    start.openResult = 0;
    bool destroyed = false;
    start.destroyed = &destroyed;
    libraryState().baudRate = 115200;
    libraryState().connectTimeoutMs = 3000;  // a name lookup ends in time
#ifndef _WIN32
    // USB:1 looks for /dev/usb/lp* in an empty folder, not the machine's.
    platform::setDeviceRoot(directory_->path());
#endif

    StdoutCapture out;  // the real devices' failure messages
    int result = selectPort(c.port);
    out.text();
#ifndef _WIN32
    platform::setDeviceRoot("");
#endif

    DeviceInterfaceCOM* current = libraryState().currentDevice.get();
    switch (c.outcome) {
        case Outcome::Kept:
            ASSERT_FALSE(destroyed);
            EXPECT_EQ(current, &start);
            EXPECT_EQ(start.opens, std::vector<std::string>{c.port});  // the host's text, unchanged
            EXPECT_EQ(start.configures,
                      std::vector<std::string>{c.startKind == 0 ? "8N1" : "9100"});
            EXPECT_EQ(result, 0);
            break;
        case Outcome::NewSerial: {
            ASSERT_TRUE(destroyed);
            auto* serial = dynamic_cast<DeviceSerialPort*>(current);
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->settings().baud, 115200);
            EXPECT_STREQ(serial->settings().mode, "8N1");
            EXPECT_NE(result, 0);
            break;
        }
        case Outcome::NewTcp: {
            ASSERT_TRUE(destroyed);
            auto* tcp = dynamic_cast<DeviceTCPClient*>(current);
            ASSERT_NE(tcp, nullptr);
            EXPECT_EQ(tcp->settings().port, 9100);
            EXPECT_STREQ(tcp->settings().address, c.port);
            EXPECT_NE(result, 0);
            break;
        }
        case Outcome::NewQueue: {
            ASSERT_TRUE(destroyed);
            auto* queue = dynamic_cast<DevicePrinterQueue*>(current);
            ASSERT_NE(queue, nullptr);
            EXPECT_EQ(queue->queue(), std::string(c.port + 4));  // without "RAW:"
            EXPECT_NE(result, 0);                                // no such queue
            break;
        }
        case Outcome::NewDeviceFile: {
            ASSERT_TRUE(destroyed);
            auto* file = dynamic_cast<DeviceFile*>(current);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->path(), c.port);
            EXPECT_NE(result, 0);  // no such device
            break;
        }
        case Outcome::NewUsbPrinter: {
            ASSERT_TRUE(destroyed);
            auto* usb = dynamic_cast<DeviceUsbPrinter*>(current);
            ASSERT_NE(usb, nullptr);
            EXPECT_EQ(usb->name(), c.port);
            EXPECT_NE(result, 0);  // no such printer
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SelectPortTest,
    ::testing::Values(
        SelectCase{"Com3", 0, "COM3", Outcome::Kept},
        SelectCase{"LowerCom3", 0, "com3", Outcome::Kept},
        SelectCase{"DevicePathCom10", 0, "\\\\.\\COM10", Outcome::Kept},
        SelectCase{"TtyUsb", 0, "/dev/ttyUSB0", Outcome::Kept},
        SelectCase{"HostNameDotCom", 0, "printer.example.com", Outcome::Kept},
        SelectCase{"UsbKeepsSerial", 0, "USB001", Outcome::Kept},
        SelectCase{"UsbKeepsTcp", 1, "USB001", Outcome::Kept},
        SelectCase{"UsbAloneKeeps", 1, "USB", Outcome::Kept},
        SelectCase{"UsbColonInsideKeeps", 0, "PRINTER-USB:1", Outcome::Kept},
        SelectCase{"UsbNumberIsAUsbPrinter", 0, "USB:1", Outcome::NewUsbPrinter},
        SelectCase{"UsbPrefixInAnyCase", 1, "usb:2", Outcome::NewUsbPrinter},
        SelectCase{"UsbDevicePathHoldingComIsAUsbPrinter", 0,
                   "USB:\\\\?\\usb#vid_0000&pid_0000#com1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
                   Outcome::NewUsbPrinter},
        SelectCase{"AddressReplacesSerial", 0, "127.0.0.200", Outcome::NewTcp},
        SelectCase{"AddressReplacesTcp", 1, "127.0.0.200", Outcome::NewTcp},
        SelectCase{"EmptyNameIsTcp", 0, "", Outcome::NewTcp},
        SelectCase{"ComReplacesTcp", 1, "/nonexistent/COM9", Outcome::NewSerial},
        SelectCase{"TtyReplacesTcp", 1, "/nonexistent/ttyS9", Outcome::NewSerial},
        SelectCase{"QueueReplacesSerial", 0, "RAW:quilvane-no-such-queue", Outcome::NewQueue},
        SelectCase{"QueueNameMayHoldCom", 1, "raw:Comprovantes-no-such-queue", Outcome::NewQueue},
        SelectCase{"HostAndPortIsTcp", 0, "127.0.0.201:9101", Outcome::NewTcp},
        SelectCase{"HostNameIsTcp", 0, "printer.invalid", Outcome::NewTcp},
#ifdef _WIN32
        SelectCase{"ParallelPortIsADeviceFile", 0, "LPT9", Outcome::NewDeviceFile},
        SelectCase{"ShareIsADeviceFile", 1, "\\\\quilvane-no-host\\receipts",
                   Outcome::NewDeviceFile},
#else
        SelectCase{"UsbPrinterPathIsADeviceFile", 0, "/nonexistent/usb/lp0",
                   Outcome::NewDeviceFile},
        SelectCase{"PathReplacesTcp", 1, "/nonexistent/lp0", Outcome::NewDeviceFile},
#endif
        SelectCase{"DevicePathHoldingComIsSerial", 1, "/nonexistent/comprinter",
                   Outcome::NewSerial}),
    [](const auto& info) { return std::string(info.param.name); });

// Records how often it was closed when it is destroyed.
struct ClosedBeforeDestroyed : RecordingDevice {
    int* closesAtDestruction = nullptr;
    ~ClosedBeforeDestroyed() override { *closesAtDestruction = closes; }
};

TEST_F(LibraryTest, ReplacedDeviceIsClosedBeforeItIsDestroyed) {
    int closesAtDestruction = -1;
    auto device = std::make_unique<ClosedBeforeDestroyed>();
    device->kindValue = 1;
    device->closesAtDestruction = &closesAtDestruction;
    libraryState().currentDevice = std::move(device);
    StdoutCapture out;
    selectPort("/nonexistent/COM1");
    EXPECT_EQ(closesAtDestruction, 1);
}

TEST_F(LibraryTest, OpeningComTwiceKeepsTheSameSerialDevice) {
    DeviceInterfaceCOM* first = libraryState().currentDevice.get();
    StdoutCapture out;
    selectPort("/nonexistent/COM1");
    selectPort("/nonexistent/COM1");
    EXPECT_EQ(libraryState().currentDevice.get(), first);
}

}  // namespace
}  // namespace quilvane::testing
