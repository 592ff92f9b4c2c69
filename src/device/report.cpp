// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/report.h"

#include <cstdarg>

#include "platform/platform.h"

namespace quilvane {

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::writeDiagnostic(format, args);
    va_end(args);
}

}  // namespace quilvane
