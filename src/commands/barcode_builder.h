// SPDX-License-Identifier: LGPL-2.1-or-later
// The barcode settings and the GS k command built from them. Each printer's
// builder serves the barcode print functions on it; the receipt makes
// builders of its own.
#pragma once

#include <memory>

namespace quilvane {

enum class Symbology {
    CODABAR = 0,
    CODE128 = 1,
    CODE128C = 2,
    CODE39 = 3,
    CODE93 = 4,
    EAN13 = 5,
    EAN8 = 6,
    ITF = 7,
    UPCA = 8,
    UPCE = 9,
};

struct BarcodeCommand {
    static constexpr int kCapacity = 4096;
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[kCapacity]()};
    // Valid bytes in bytes; -1 when the last build refused its data.
    int length = 0;
};

class BarcodeCommandBuilder {
  public:
    // The settings commands are at most this long.
    static constexpr int kSettingsCapacity = 16;

    // 0 when every value lies in its range and all five were stored; 1 when
    // any is out of range, and then none is stored.
    int setParameters(int barHeight, int widthCode, int hriPosition, int hriFont, int leftMargin);
    // Writes the settings commands (GS H, GS f, GS h, GS w, GS L) into out,
    // which holds kSettingsCapacity bytes, and returns their count.
    int settingsCommand(unsigned char* out) const;
    // The settings commands and the GS k command for data (zero-terminated),
    // or command.length -1 when the symbology refuses the data's length or
    // the command would not fit in the buffer.
    BarcodeCommand& build(Symbology symbology, const char* data);

    BarcodeCommand command;
    int barHeight = 162;
    int widthCode = 0;
    int hriPosition = 0;
    int hriFont = 0;
    int leftMargin = 0;
};

// The current printer's builder, made at its first use (for the default
// printer, first at load) and destroyed with the printer.
BarcodeCommandBuilder* barcodeBuilder();
void createBarcodeBuilder();
void destroyBarcodeBuilder();

}  // namespace quilvane
