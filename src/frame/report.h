// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// A diagnostic of the devices, the images or the receipt. By default on the
// host's standard output, flushed at once so that it sits in order with the
// host's own output; the option Diagnosticos sends it to the call log (a
// record per line, when the log is on) or nowhere.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quilvane
