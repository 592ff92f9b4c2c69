// SPDX-License-Identifier: LGPL-2.1-or-later
// Choosing the connection kind from the port name.
#include <gtest/gtest.h>

#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "device/select_port.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

enum class Outcome { Kept, NewSerial, NewTcp };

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

    StdoutCapture out;  // the real devices' failure messages
    int result = selectPort(c.port);
    out.text();

    DeviceInterfaceCOM* current = libraryState().currentDevice.get();
    switch (c.outcome) {
        case Outcome::Kept:
            ASSERT_FALSE(destroyed);
            EXPECT_EQ(current, &start);
            EXPECT_EQ(start.opens, std::vector<std::string>{c.port});  // the host's text, unchanged
            EXPECT_EQ(start.configures, std::vector<std::string>{c.startKind == 0 ? "8N1" : "9100"});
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
        SelectCase{"AddressReplacesSerial", 0, "127.0.0.200", Outcome::NewTcp},
        SelectCase{"AddressReplacesTcp", 1, "127.0.0.200", Outcome::NewTcp},
        SelectCase{"EmptyNameIsTcp", 0, "", Outcome::NewTcp},
        SelectCase{"ComReplacesTcp", 1, "/nonexistent/COM9", Outcome::NewSerial},
        SelectCase{"TtyReplacesTcp", 1, "/nonexistent/ttyS9", Outcome::NewSerial}),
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
