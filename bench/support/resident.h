// SPDX-License-Identifier: LGPL-2.1-or-later
// The process's resident memory, as Linux reports it in /proc/self.
#pragma once

namespace quilvane::bench {

// Bytes resident now (statm).
long residentBytes();
// The highest resident size since the start or the last resetPeakResident
// (VmHWM in status); 0 when it cannot be read.
long peakResidentBytes();
// Starts a new peak from the present size; false where the kernel does not
// allow it.
bool resetPeakResident();

}  // namespace quilvane::bench
