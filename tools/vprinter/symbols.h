// SPDX-License-Identifier: LGPL-2.1-or-later
// The symbols a printer draws itself: the linear barcodes of GS k and the
// PDF417 and QR code symbols of GS ( k. The encoders (libzint, libqrencode)
// make the module grids; this file only maps the printer's parameters to
// their options, in one table, and reads their grids back.
#pragma once

#include <string>

#include "bitmap.h"

namespace quilvane::vprinter {

// A symbol as a grid of modules, one dot per module, or the reason the
// printer refuses the data.
struct Symbol {
    Bitmap modules;
    std::string readable;  // human-readable text printed with a linear barcode
    std::string name;      // "EAN13", "CODE128", "QR", "PDF417"
    std::string error;     // empty when the symbol was made
    bool ok() const { return error.empty(); }
};

// The GS k barcode of function m (0-6 zero-terminated, 65-73 counted) with
// its data bytes as sent. CODE128 data starts with a code set selector
// ({A, {B or {C) and may switch sets; code set C bytes are values 0-99.
Symbol encodeLinear(int m, const std::string& data);

struct QrOptions {
    int level = 0;  // 0 L, 1 M, 2 Q, 3 H
};
Symbol encodeQr(const std::string& data, const QrOptions& options);

struct Pdf417Options {
    int columns = 0;  // 0: as the encoder chooses
    int rows = 0;     // 0: as the encoder chooses
    int level = -1;   // error correction level 0-8; -1 as the encoder chooses
    bool truncated = false;
};
Symbol encodePdf417(const std::string& data, const Pdf417Options& options);

}  // namespace quilvane::vprinter
