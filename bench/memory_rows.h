// SPDX-License-Identifier: LGPL-2.1-or-later
// The memory rows of the table, measured in hosts of their own: a fresh
// process that loads the shared library, as a point-of-sale program does.
#pragma once

#include <string>

#include "outcome.h"

namespace quilvane::bench {

// The largest image VEK_ImprimeBitmap accepts (its pixel limit), printed in
// the bitmap memory row: an RGB PNG.
inline constexpr int kLargestImageWidth = 5000;
inline constexpr int kLargestImageHeight = 4000;

// After 10,000 calls the resident size may have grown by this much and
// still count as flat.
inline constexpr double kFlatResidentRatio = 1.01;

struct MemoryFigures {
    Outcome receiptPeak;  // the 500-item receipt job's peak against its command file
    Outcome bitmapPeak;   // the largest accepted image's peak against its decoded pixels
    Outcome vekCalls;     // resident size after 10,000 VEK_ calls against before them
    Outcome zalCalls;
};

// Runs the host program in the work directory (which it also uses as TEMP).
MemoryFigures measureMemory(const std::string& host, const std::string& work);

}  // namespace quilvane::bench
