// The barcode settings and their command buffer. One process-wide builder
// serves the barcode print functions; other users make their own.
#pragma once

#include <memory>

namespace quilvane {

struct BarcodeCommand {
    static constexpr int kCapacity = 4096;
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[kCapacity]()};
    // Valid bytes in bytes; -1 when the last build refused its data.
    int length = 0;
};

class BarcodeCommandBuilder {
public:
    BarcodeCommand command;
    int barHeight = 162;
    int widthCode = 0;
    int hriPosition = 0;
    int hriFont = 0;
    int leftMargin = 0;
};

// The process-wide builder: made first at load, destroyed last at unload.
BarcodeCommandBuilder* barcodeBuilder();
void createBarcodeBuilder();
void destroyBarcodeBuilder();

}  // namespace quilvane
