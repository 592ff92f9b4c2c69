// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/report.h"

#include <cstdarg>
#include <cstdio>

namespace quilvane {

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace quilvane
