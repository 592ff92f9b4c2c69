// SPDX-License-Identifier: LGPL-2.1-or-later
// A text as a QR code symbol in a 24-bit BMP file.
#pragma once

namespace quilvane {

// Encodes text and writes the symbol to path, five pixels per module, no
// quiet zone. 0 when the file was written, -1 otherwise.
int writeQrCodeBitmap(const char* text, const char* path);

}  // namespace quilvane
