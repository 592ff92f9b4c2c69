// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// Chooses the kind of connection from the port name, replacing the current
// device when the kind changes (and for every network address), then opens
// it. Names holding "COM" or "TTY" in any case are serial ports, names holding
// "USB" keep the current device, anything else is a network printer on TCP
// port 9100. Returns the device's open result: 0 opened, non-zero failed.
int selectPort(const char* name);

}  // namespace quilvane
