// SPDX-License-Identifier: LGPL-2.1-or-later
// Windows port names on Linux.
#include <gtest/gtest.h>

#include "platform/serial_posix.h"

namespace quilvane::platform {
namespace {

TEST(SerialPathLinux, ComNumbersMapToTtySAndOtherNamesArePaths) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com3", "/dev/ttyS2"},
        {"COM10", "/dev/ttyS9"},
        {"COM0", "COM0"},
        {"COM1x", "COM1x"},
        {"COM", "COM"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/ttyPRINTER", "/tmp/ttyPRINTER"},
        {"\\\\.\\COM10", "\\\\.\\COM10"},
    };
    for (const Case& c : cases) EXPECT_EQ(serialDevicePath(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace quilvane::platform
