// SPDX-License-Identifier: LGPL-2.1-or-later
#include "platform/serial_posix.h"

namespace quilvane::platform {

speed_t standardSpeed(long baud) {
    switch (baud) {
        case 110:
            return B110;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
#ifdef B500000
        case 500000:
            return B500000;
#endif
#ifdef B1000000
        case 1000000:
            return B1000000;
#endif
        default:
            return 0;
    }
}

}  // namespace quilvane::platform
