// Baud rates on Linux: the termios constants where they exist, the kernel's
// arbitrary-rate interface for the rest. Kept apart because <asm/termbits.h>
// cannot share a file with <termios.h>.
#pragma once

#include <termios.h>

namespace quilvane::platform {

// The termios constant for a rate, 0 when there is none.
speed_t standardSpeed(long baud);

// Sets input and output rate to any value through termios2; false when the
// driver refuses it.
bool setArbitrarySpeed(int fd, long baud);

}  // namespace quilvane::platform
