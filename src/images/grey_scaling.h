// SPDX-License-Identifier: LGPL-2.1-or-later
// Shrinking a grey image so that a wide picture fits the paper whole.
#pragma once

#include <memory>

namespace quilvane {

// The height a width-by-height image has once scaled to targetWidth with its
// aspect ratio kept: rounded to the nearest row, at least 1.
int scaledHeight(int width, int height, int targetWidth);

// Scales a grey image down to targetWidth (no wider than width) by area
// averaging: each new pixel is the mean of the source area it covers, parts
// of pixels weighted by the part covered, rounded to the nearest grey value.
// The new height is scaledHeight(width, height, targetWidth). Null when the
// sizes are not positive, targetWidth is wider than width, or memory is short.
std::unique_ptr<unsigned char[]> scaleDown(const unsigned char* grey, int width, int height,
                                           int targetWidth);

}  // namespace quilvane
