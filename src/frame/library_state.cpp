#include "frame/library_state.h"

#include <cstring>

#include "commands/barcode_builder.h"
#include "device/device_serial_port.h"
#include "frame/configuration.h"
#include "quilvane.h"

namespace quilvane {

LibraryState& libraryState() {
    // Never destroyed by the run time: unloading ends the device's life
    // explicitly, whatever order the statics of the process go in.
    static LibraryState* state = new LibraryState();
    return *state;
}

void libraryLoad() {
    createBarcodeBuilder();
    LibraryState& state = libraryState();
    state.currentDevice = std::make_unique<DeviceSerialPort>();
    state.baudRate = 19200;
    std::strcpy(state.serialMode, "8N1");
    readConfiguration();
}

void libraryUnload() {
    VEK_FechaPorta();
    libraryState().currentDevice.reset();
    destroyBarcodeBuilder();
}

}  // namespace quilvane
