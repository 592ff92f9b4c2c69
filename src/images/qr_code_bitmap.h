// SPDX-License-Identifier: LGPL-2.1-or-later
// A text as a QR code symbol: grey pixels for the raster, or a 24-bit BMP
// file.
#pragma once

#include <cstdio>
#include <vector>

namespace quilvane {

// One encoded QR code as grey pixels, side by side pixels, rows from the top,
// 0 for black and 255 for white.
struct QrCodeImage {
    int side = 0;
    std::vector<unsigned char> grey;
};

// How a symbol is drawn: its error correction level and the dots of a
// module, never a quiet zone.
struct QrCodeLayout {
    enum class Level { Low, Medium };
    Level level = Level::Low;
    // Dots a module; more when the symbol would be narrower than
    // smallestDots, fewer (one at the least) when it would be wider than
    // widestDots, which 0 leaves unbounded.
    int moduleDots = 5;
    int smallestDots = 0;
    int widestDots = 0;
};

enum class QrCodeOutcome {
    Made,
    NotEncoded,   // no symbol holds the text
    TooWide,      // wider than widestDots even at one dot a module
    OutOfMemory,  // the image does not fit in memory
};

// Encodes text as it is (case kept, byte for byte) and draws its symbol
// into image, which is left empty (side 0) unless the outcome is Made.
// Nothing is reported.
QrCodeOutcome drawQrCode(const char* text, const QrCodeLayout& layout, QrCodeImage& image);

// The modules across the symbol of length bytes of data in byte mode at the
// error correction level (0 L, 1 M, 2 Q, 3 H): as wide as a printer's own
// encoding of the data can be. 0 when no symbol holds them.
int qrCodeModules(const char* data, int length, int level);

// drawQrCode with the default layout (level L, five dots a module), at most
// widestDots wide unless that is 0. False when the text cannot be encoded, or
// not within widestDots ("NULL returned"), or the image does not fit in
// memory ("Out of memory"), both reported as diagnostics (report(), where
// the option Diagnosticos sends them).
bool makeQrCodeImage(const char* text, QrCodeImage& image, int widestDots = 0);

// Writes the BMP file of image (top-down rows of 24-bit pixels) through an
// open stream and flushes it; false for an empty image or when a byte could
// not be stored.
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
