// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands/printer_command.h"

#include "frame/library_state.h"

namespace quilvane {

bool sendCommand(const PrinterCommand& command) {
    return libraryState().currentDevice->write(command.bytes, command.count) == 0;
}

}  // namespace quilvane
