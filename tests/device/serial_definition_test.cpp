// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial device's definition text and its refusals, before any port is
// touched.
#include <gtest/gtest.h>

#include "device/device_serial_port.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

struct DefinitionCase {
    const char* name;
    int baud;
    const char* mode;
    const char* message;     // standard output of the open
    const char* definition;  // the built text, when the definition is valid
};

class SerialDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(SerialDefinitionTest, BuildsOrRefusesTheDefinition) {
    const DefinitionCase& c = GetParam();
    DeviceSerialPort port;
    port.setBaud(c.baud);
    port.configure(c.mode);
    StdoutCapture out;
    EXPECT_EQ(port.open("/nonexistent/ttyS0"), 1);
    EXPECT_EQ(out.text(), c.message);
    EXPECT_STREQ(port.settings().dcbText, c.definition);
    EXPECT_EQ(port.settings().handle, platform::kNoSerialHandle);
}

constexpr const char* kNoPort = "unable to open comport\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, SerialDefinitionTest,
    ::testing::Values(
        DefinitionCase{"Default", 19200, "8N1", kNoPort,
                       "baud=19200 data=8 parity=n stop=1 dtr=on rts=on"},
        DefinitionCase{"Megabaud", 1000000, "8N1", kNoPort,
                       "baud=1000000 data=8 parity=n stop=1 dtr=on rts=on"},
        DefinitionCase{"SevenEvenTwo", 9600, "7e2", kNoPort,
                       "baud=9600 data=7 parity=e stop=2 dtr=on rts=on"},
        DefinitionCase{"FiveOddOne", 110, "5O1", kNoPort,
                       "baud=110 data=5 parity=o stop=1 dtr=on rts=on"},
        DefinitionCase{"RateNotInTable", 14400, "8N1", "invalid baudrate\n", ""},
        DefinitionCase{"ModeTooShort", 9600, "8N", "invalid mode \"8N\"\n", ""},
        DefinitionCase{"ModeTooLong", 9600, "8N1X", "invalid mode \"8N1X\"\n", ""},
        DefinitionCase{"ModeCutAtSevenCharacters", 9600, "8N1-and-more",
                       "invalid mode \"8N1-and\"\n", ""},
        DefinitionCase{"NineDataBits", 9600, "9N1", "invalid number of data-bits '9'\n", ""},
        DefinitionCase{"ParityX", 9600, "8X1", "invalid parity 'X'\n", ""},
        DefinitionCase{"ThreeStopBits", 9600, "8N3", "invalid number of stop bits '3'\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialPort, EmptyNameFailsWithoutAMessage) {
    DeviceSerialPort port;
    StdoutCapture out;
    EXPECT_EQ(port.open(""), 1);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace quilvane::testing
