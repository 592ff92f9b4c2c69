#include "commands/barcode_builder.h"

namespace quilvane {
namespace {
// A plain pointer: its lifetime is the library's load and unload, not the
// order in which the C++ run time destroys statics.
BarcodeCommandBuilder* gBuilder = nullptr;
}  // namespace

BarcodeCommandBuilder* barcodeBuilder() { return gBuilder; }

void createBarcodeBuilder() {
    delete gBuilder;
    gBuilder = new BarcodeCommandBuilder();
}

void destroyBarcodeBuilder() {
    delete gBuilder;
    gBuilder = nullptr;
}

}  // namespace quilvane
