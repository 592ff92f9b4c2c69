// SPDX-License-Identifier: LGPL-2.1-or-later
// Services that the C run time gives alike on every OS.
#include <cstdlib>

#include "platform/platform.h"

namespace quilvane::platform {

std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace quilvane::platform
