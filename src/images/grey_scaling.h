// SPDX-License-Identifier: LGPL-2.1-or-later
// Shrinking a grey image so that a wide picture fits the paper whole, and
// turning its averaged grey into dots without losing its ink.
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

// Turns a grey image into black (0) and white (255) in place by Floyd-Steinberg
// error diffusion, so that its mean ink survives: a 50 % grey comes out as
// about half black dots. A pixel is black when its grey value plus the error
// carried to it is below 128; the error goes right (7/16) and to the row
// below (3/16 left, 5/16 under, 1/16 right). Integer arithmetic only, so every
// build gives the same dots. False (the image unchanged) when memory is short.
bool ditherToDots(unsigned char* grey, int width, int height);

}  // namespace quilvane
