// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands/barcode_builder.h"

#include <cstdio>
#include <cstring>

#include "frame/library_state.h"
#include "frame/report.h"

namespace quilvane {
namespace {

// The builder as a part of a printer's state, destroyed with the printer.
struct BarcodePart final : PrinterPart {
    BarcodeCommandBuilder builder;
};

bool inRange(int value, unsigned limit) {
    return static_cast<unsigned>(value) <= limit;
}

enum class DataForm { Plain, Counted, CodeSetB, CodeSetC };

struct SymbologyRule {
    unsigned char m;  // GS k function number
    int minLength;
    int maxLength;  // -1: no limit of its own
    DataForm form;
};

// Indexed by Symbology.
constexpr SymbologyRule kRules[] = {
    {0x06, 1, 255, DataForm::Plain},     // CODABAR
    {0x49, 2, 253, DataForm::CodeSetB},  // CODE128
    {0x49, 2, 253, DataForm::CodeSetC},  // CODE128C
    {0x04, 1, 255, DataForm::Plain},     // CODE39
    {0x48, 1, 255, DataForm::Counted},   // CODE93
    {0x02, 12, 13, DataForm::Plain},     // EAN13
    {0x03, 7, 8, DataForm::Plain},       // EAN8
    {0x05, 1, 255, DataForm::Plain},     // ITF
    {0x00, 11, 12, DataForm::Plain},     // UPCA
    {0x01, 0, -1, DataForm::Plain},      // UPCE
};

unsigned char lowByte(int value) {
    return static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

int BarcodeCommandBuilder::setParameters(int height, int width, int position, int font,
                                         int margin) {
    // Tested as unsigned: every negative value is out of range.
    if (static_cast<unsigned>(height) - 1u > 254u || !inRange(width, 3) || !inRange(position, 3) ||
        !inRange(font, 1) || !inRange(margin, 575))
        return 1;
    barHeight = height;
    widthCode = width;
    hriPosition = position;
    hriFont = font;
    leftMargin = margin;
    return 0;
}

int BarcodeCommandBuilder::settingsCommand(unsigned char* out) const {
    int n = 0;
    out[n++] = 0x1D;
    out[n++] = 0x48;
    out[n++] = lowByte(hriPosition);
    out[n++] = 0x1D;
    out[n++] = 0x66;
    out[n++] = lowByte(hriFont);
    if (barHeight > 0) {
        out[n++] = 0x1D;
        out[n++] = 0x68;
        out[n++] = lowByte(barHeight);
    }
    unsigned char dots = widthCode == 1 ? 4 : widthCode == 2 ? 6 : 2;
    out[n++] = 0x1D;
    out[n++] = 0x77;
    out[n++] = dots;
    if (leftMargin > 0) {
        unsigned char lo = lowByte(leftMargin);
        unsigned char hi = lowByte(leftMargin >> 8);
        out[n++] = 0x1D;
        out[n++] = 0x4C;
        out[n++] = lo;
        out[n++] = hi;
        report("BYTE BAIXO: %d\n", lo);
        report("BYTE ALTO: %d\n", hi);
    }
    return n;
}

BarcodeCommand& BarcodeCommandBuilder::build(Symbology symbology, const char* data) {
    command.length = -1;
    int index = static_cast<int>(symbology);
    if (index < 0 || index > 9 || !data) return command;
    const SymbologyRule& rule = kRules[index];

    // Measured no further than the buffer could ever hold.
    const void* end = std::memchr(data, 0, BarcodeCommand::kCapacity);
    if (!end) return command;
    int length = static_cast<int>(static_cast<const char*>(end) - data);
    if (length < rule.minLength || (rule.maxLength >= 0 && length > rule.maxLength)) return command;

    int dataPart = length + 1;
    if (rule.form == DataForm::Counted) dataPart = length + 2;
    if (rule.form == DataForm::CodeSetB || rule.form == DataForm::CodeSetC) dataPart = length + 4;
    // Only UPC-E data is long enough to reach the end of the buffer; such data
    // is refused rather than cut.
    int settingsCount = 9 + (barHeight > 0 ? 3 : 0) + (leftMargin > 0 ? 4 : 0);
    if (settingsCount + 3 + dataPart > BarcodeCommand::kCapacity) return command;

    unsigned char* out = command.bytes.get();
    int n = settingsCommand(out);
    out[n++] = 0x1D;
    out[n++] = 0x6B;
    out[n++] = rule.m;
    switch (rule.form) {
        case DataForm::Counted:
            out[n++] = lowByte(length);
            break;
        case DataForm::CodeSetB:
            out[n++] = lowByte(length + 2);
            out[n++] = '{';
            out[n++] = 'B';
            break;
        case DataForm::CodeSetC:
            out[n++] = lowByte(length + 2);
            out[n++] = '{';
            out[n++] = 'C';
            break;
        case DataForm::Plain:
            break;
    }
    std::memcpy(out + n, data, static_cast<std::size_t>(length));
    n += length;
    out[n++] = 0x00;
    command.length = n;
    return command;
}

BarcodeCommandBuilder* barcodeBuilder() {
    std::unique_ptr<PrinterPart>& part = libraryState().barcodes;
    if (!part) part = std::make_unique<BarcodePart>();
    return &static_cast<BarcodePart&>(*part).builder;
}

void createBarcodeBuilder() {
    libraryState().barcodes = std::make_unique<BarcodePart>();
}

void destroyBarcodeBuilder() {
    libraryState().barcodes.reset();
}

}  // namespace quilvane
