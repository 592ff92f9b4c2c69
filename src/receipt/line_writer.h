// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipts' line writer: every line reaches the receipt's byte sink as
// its attribute commands, its text in the receipt's code page, CR LF, and the
// commands that restore the defaults; the QR code as raster bands between
// centring and left alignment.
#pragma once

#include <cstddef>
#include <string>

#include "frame/byte_sink.h"
#include "images/qr_code_bitmap.h"
#include "receipt/attributes.h"

namespace quilvane {

class ReceiptWriter {
  public:
    // The most text bytes a line holds; the rest of a longer text is not
    // printed.
    static constexpr std::size_t kLineCapacity = 1023;

    // Lines go to sink, which must outlive the writer (the receipt's own
    // member may be named before it is constructed: only its place is kept).
    explicit ReceiptWriter(ByteSink& sink) : sink_(sink) {}

    // The attribute commands, in their fixed order, each one write; bold on
    // or off always.
    void writeAttributes(unsigned attributes);
    // The attributes, the text in receiptCodePage(), CR LF, then the restore
    // attributes.
    void writeLine(const std::string& text, unsigned attributes);
    // Bytes as they are, in one write.
    void writeBytes(const void* bytes, std::size_t count);
    // The QR code image as raster bands (RasterImage), centred; an empty
    // image leaves only the alignment commands. False when a band failed.
    bool writeQrRaster(const QrCodeImage& image);

  private:
    ByteSink& sink_;
};

}  // namespace quilvane
