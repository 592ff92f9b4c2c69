// SPDX-License-Identifier: LGPL-2.1-or-later
// Making, selecting and freeing printers. These calls hold no printer, so
// they never wait for another thread's call, except the free, which waits
// for the call in progress on the printer it frees.
#include <memory>

#include "device/device_serial_port.h"
#include "frame/call_frame.h"
#include "frame/printers.h"

using namespace quilvane;

QUILVANE_EXPORT(CriaImpressora, (void), ()) {
    // A fresh, unopened serial device, as the default printer has at load.
    return callFrame(kExportName, Gate::Printers,
                     [] { return addPrinter(std::make_unique<DeviceSerialPort>()); });
}

QUILVANE_EXPORT(SelecionaImpressora, (int printer), (printer)) {
    return callFrame(
        kExportName, Gate::Printers, [&] { return selectPrinter(printer) ? 1 : 0; }, "%d", printer);
}

QUILVANE_EXPORT(LiberaImpressora, (int printer), (printer)) {
    return callFrame(
        kExportName, Gate::Printers, [&] { return freePrinter(printer) ? 1 : 0; }, "%d", printer);
}
