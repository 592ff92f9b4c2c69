// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// A device diagnostic on the host's standard output, flushed at once so that
// it sits in order with the host's own output.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quilvane
