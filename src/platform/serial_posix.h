// SPDX-License-Identifier: LGPL-2.1-or-later
// Pieces of the POSIX serial port. The baud rates are the termios constants
// where they exist and the kernel's arbitrary-rate interface for the rest,
// which lives in a file of its own because <asm/termbits.h> cannot share one
// with <termios.h>.
#pragma once

#include <termios.h>

#include <string>

namespace quilvane::platform {

// The device path of a port name: "COMn" is the n-th serial port as Windows
// counts them (/dev/ttyS(n-1)); any other name is a path already.
std::string serialDevicePath(const char* name);

// The termios constant for a rate, 0 when there is none.
speed_t standardSpeed(long baud);

// Sets input and output rate to any value through termios2; false when the
// driver refuses it.
bool setArbitrarySpeed(int fd, long baud);

}  // namespace quilvane::platform
