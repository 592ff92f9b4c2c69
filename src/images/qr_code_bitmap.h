// SPDX-License-Identifier: LGPL-2.1-or-later
// A text as a QR code symbol in a 24-bit BMP file.
#pragma once

#include <cstdio>
#include <vector>

namespace quilvane {

// One encoded QR code: the whole BMP file and the same image as grey pixels,
// side by side pixels, rows from the top, 0 for black and 255 for white.
struct QrCodeImage {
    int side = 0;
    std::vector<unsigned char> bitmap;
    std::vector<unsigned char> grey;
};

// Encodes text as it is (case kept) and draws it five pixels per module, no
// quiet zone. False when the text cannot be encoded ("NULL returned") or the
// image does not fit in memory ("Out of memory"), both reported as
// diagnostics (report(), where the option Diagnosticos sends them).
bool makeQrCodeImage(const char* text, QrCodeImage& image);

// Writes the BMP file of image through an open stream and flushes it; false
// when a byte could not be stored.
bool writeQrCodeImage(const QrCodeImage& image, std::FILE* stream);

// Writes the BMP file of image at path: under a new name in the same folder
// first, which takes the path's place only once the file is whole. Whatever
// stood at the path stays untouched until then, and always when the write
// fails; a link there is replaced, its target never touched. A path that
// names anything other than a regular file or a link (a folder, a device, a
// pipe) is left alone and gives false. userOnly: the file is readable and
// writable by the user alone (the receipt's files hold consumers' numbers).
bool saveQrCodeImage(const QrCodeImage& image, const char* path, bool userOnly);

// Encodes text and writes the symbol to path (saveQrCodeImage): 0 when the
// file was written, -1 otherwise ("Unable to open file" when the file could
// not be written).
int writeQrCodeBitmap(const char* text, const char* path);

}  // namespace quilvane
