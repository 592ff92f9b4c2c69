// SPDX-License-Identifier: LGPL-2.1-or-later
// Small image files written by hand for the image tests: uncompressed PNG
// (stored deflate blocks), binary PGM, 24-bit BMP and grey TGA.
#pragma once

#include <string>
#include <vector>

namespace quilvane::testing {

// A PNG of 8-bit channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. samples
// holds width x height x channels bytes, rows from the top.
std::string pngFile(int width, int height, int channels, const std::vector<unsigned char>& samples);
// A grey PNG of zeros whose image data goes on for `extra` bytes (zeros)
// after the rows its size needs.
std::string pngWithTrailingData(int width, int height, std::size_t extra);
// A binary grey PGM ("P5").
std::string pgmFile(int width, int height, const std::vector<unsigned char>& grey);
// A bottom-up 24-bit BMP; rgb holds width x height x 3 bytes (red, green,
// blue), rows from the top.
std::string bmpFile(int width, int height, const std::vector<unsigned char>& rgb);

// An uncompressed grey TGA (image type 3), rows from the top.
std::string tgaFile(int width, int height, const std::vector<unsigned char>& grey);

// A baseline JPEG of quality 90 (1 or 3 channels), where the image writer's
// header is installed; empty otherwise.
std::string jpegFile(int width, int height, int channels,
                     const std::vector<unsigned char>& samples);

}  // namespace quilvane::testing
