// SPDX-License-Identifier: LGPL-2.1-or-later
// Opening and closing the printer port, and the serial rate.
#include <cstring>

#include "commands/model_text.h"
#include "commands/print_confirmation.h"
#include "device/select_port.h"
#include "frame/call_frame.h"
#include "frame/code_pages.h"

namespace quilvane {
namespace {

// Models with an 80 mm head that print 64 columns; all others print 48.
bool isWideModel(const char* model) {
    return std::strcmp(model, "_GP-80300") == 0 || std::strcmp(model, "_GP-L80160") == 0;
}

// The page a host named with PaginaCodigo, selected with ESC t; without one
// the printer keeps its own page and nothing is sent. The open stands
// whatever the printer makes of it, as with the identification.
void selectNamedCodePage() {
    const LibraryState& state = libraryState();
    if (state.codePageSelected) selectCodePage(*state.currentDevice, state.codePage);
}

void setColumns(int columns) {
    libraryState().lineColumns = columns;
    libraryState().itemLineColumns = columns;
}

int openAndIdentify(const char* port) {
    LibraryState& state = libraryState();
    state.portOpen = false;
    if (selectPort(port) != 0) return 0;
    forgetPrinterReplies();
    state.portClosed = 1;
    setColumns(48);

    // Nothing comes back through a printer queue: it keeps 48 columns
    // without asking.
    char model[255] = {};
    if (state.currentDevice->canReply() && VEK_LeModelo(model) == 1 &&
        VEK_LeVersaoFirmware(state.firmwareVersion) == 1 &&
        VEK_LeDataVersaoFirmware(state.firmwareDate) == 1) {
        keepFromUnderscore(model);
        trimSpaces(model);
        if (isWideModel(model)) setColumns(64);
    }
    selectNamedCodePage();
    // Like the code page, the open stands whatever the printer makes of it.
    enableAutomaticStatus();
    state.portClosed = 0;
    state.portOpen = true;
    return 1;
}

}  // namespace
}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ConfiguraTaxaSerial, (int baud), (baud)) {
    // Checked at the next serial open; the open port keeps its speed.
    return callFrame(
        kExportName, Gate::None,
        [&] {
            libraryState().baudRate = baud;
            return 1;
        },
        "%d", baud);
}

QUILVANE_EXPORT(IniciaPorta, (const char* port), (port)) {
    return callFrame(
        kExportName, Gate::None, [&] { return openAndIdentify(port); }, "%s", port);
}

QUILVANE_EXPORT(FechaPorta, (void), ()) {
    // The gate stays open: later printing calls reach the closed device and
    // report its failure.
    return callFrame(kExportName, Gate::None, [] {
        libraryState().portOpen = false;
        if (DeviceInterfaceCOM* device = libraryState().currentDevice.get()) device->close();
        return 1;
    });
}
