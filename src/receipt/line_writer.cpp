// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/line_writer.h"

#include "images/raster_image.h"
#include "receipt/printer_charset.h"

namespace quilvane {
namespace {

struct AttributeCommand {
    unsigned bit;
    unsigned char set[3];
};

// In the order they are written. Nothing ends underlining: the export
// resets the print mode after the receipt.
constexpr AttributeCommand kBeforeBold[] = {
    {attribute::kNormalSize, {0x1D, 0x21, 0x00}},  // GS ! 0: normal size
    {attribute::kFontA, {0x1B, 0x4D, 0x00}},       // ESC M 0: font A
    {attribute::kFontB, {0x1B, 0x4D, 0x01}},       // ESC M 1: font B
};
constexpr unsigned char kBoldOn[3] = {0x1B, 0x45, 0x01};
constexpr unsigned char kBoldOff[3] = {0x1B, 0x45, 0x00};
constexpr AttributeCommand kAfterBold[] = {
    {attribute::kDoubleWidth, {0x1D, 0x21, 0x10}},  // GS ! 0x10: double width
    {attribute::kUnderline, {0x1B, 0x2D, 0x02}},    // ESC - 2: underline, two dots
    {attribute::kCentred, {0x1B, 0x61, 0x01}},      // ESC a 1: centred
    {attribute::kLeft, {0x1B, 0x61, 0x00}},         // ESC a 0: left
    {attribute::kRight, {0x1B, 0x61, 0x02}},        // ESC a 2: right
};

}  // namespace

void ReceiptWriter::writeBytes(const void* bytes, std::size_t count) {
    sink_.write(bytes, count);
}

void ReceiptWriter::writeAttributes(unsigned attributes) {
    for (const AttributeCommand& command : kBeforeBold) {
        if (attributes & command.bit) writeBytes(command.set, 3);
    }
    writeBytes(attributes & attribute::kBold ? kBoldOn : kBoldOff, 3);
    for (const AttributeCommand& command : kAfterBold) {
        if (attributes & command.bit) writeBytes(command.set, 3);
    }
}

void ReceiptWriter::writeLine(const std::string& text, unsigned attributes) {
    writeAttributes(attributes);
    std::string printed = toCodePage(text, receiptCodePage(), kLineCapacity);
    if (!printed.empty()) writeBytes(printed.data(), printed.size());
    writeBytes("\r\n", 2);
    writeAttributes(attribute::kRestore);
}

bool ReceiptWriter::writeQrRaster(const QrCodeImage& image) {
    writeAttributes(attribute::kCentred);
    bool drawn = true;
    if (image.side > 0) {
        RasterImage raster(sink_);
        drawn = raster.printPixels(image.grey.data(), image.side, image.side) == 0;
    }
    writeAttributes(attribute::kLeft);
    return drawn;
}

}  // namespace quilvane
