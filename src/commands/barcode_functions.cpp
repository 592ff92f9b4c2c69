// SPDX-License-Identifier: LGPL-2.1-or-later
// Linear barcodes drawn by the printer (GS k), with the settings of the
// current printer's builder in front of each.
#include "commands/barcode_builder.h"
#include "frame/call_frame.h"

namespace quilvane {
namespace {

int printBarcode(const char* name, Symbology symbology, const char* data) {
    return callFrame(
        name, Gate::Port,
        [&] {
            BarcodeCommand& command = barcodeBuilder()->build(symbology, data);
            if (command.length < 0) return 0;
            return libraryState().currentDevice->write(command.bytes.get(), command.length) == 0
                       ? 1
                       : 0;
        },
        "%s", data);
}

}  // namespace
}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ConfiguraCodigoBarras,
                (int barHeight, int widthCode, int hriPosition, int hriFont, int leftMargin),
                (barHeight, widthCode, hriPosition, hriFont, leftMargin)) {
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            return barcodeBuilder()->setParameters(barHeight, widthCode, hriPosition, hriFont,
                                                   leftMargin) == 0
                       ? 1
                       : 0;
        },
        "%d, %d, %d, %d, %d", barHeight, widthCode, hriPosition, hriFont, leftMargin);
}

#define QUILVANE_BARCODE_EXPORT(Name, Symbol)                                \
    QUILVANE_EXPORT(ImprimeCodigoBarras##Name, (const char* data), (data)) { \
        return printBarcode(kExportName, Symbology::Symbol, data);           \
    }

QUILVANE_BARCODE_EXPORT(CODABAR, CODABAR)
QUILVANE_BARCODE_EXPORT(CODE128, CODE128)
QUILVANE_BARCODE_EXPORT(CODE128C, CODE128C)
QUILVANE_BARCODE_EXPORT(CODE39, CODE39)
QUILVANE_BARCODE_EXPORT(CODE93, CODE93)
QUILVANE_BARCODE_EXPORT(EAN13, EAN13)
QUILVANE_BARCODE_EXPORT(EAN8, EAN8)
QUILVANE_BARCODE_EXPORT(ITF, ITF)
QUILVANE_BARCODE_EXPORT(UPCA, UPCA)
QUILVANE_BARCODE_EXPORT(UPCE, UPCE)
