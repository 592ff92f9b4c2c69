// SPDX-License-Identifier: LGPL-2.1-or-later
// The cash drawer pulse and the connector it goes to.
#include "commands/printer_command.h"
#include "frame/call_frame.h"

using namespace quilvane;

QUILVANE_EXPORT(AcionaGaveta, (void), ()) {
    return callFrame(kExportName, Gate::Port, [] {
        return sendCommand(libraryState().drawerMode ? command::kDrawerPin5 : command::kDrawerPin2)
                   ? 1
                   : 0;
    });
}

QUILVANE_EXPORT(ModoGaveta, (int drawerMode), (drawerMode)) {
    // A setting of the library, not of the port: no gate.
    return callFrame(
        kExportName, Gate::None,
        [&] {
            libraryState().drawerMode = drawerMode != 0 ? 1 : 0;
            return 1;
        },
        "%d", drawerMode);
}
