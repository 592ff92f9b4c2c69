// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// Chooses the kind of connection from the port name, replacing the current
// device when the kind changes (and for every network address), then opens
// it. The forms, the first that matches deciding:
//   1. a name holding "COM" or "TTY" in any case: a serial port (not when it
//      begins with "RAW:");
//   2. "RAW:<queue>", "RAW:" in any case: a printer queue of the system;
//   3. a device or file path of the system (Linux "/...", Windows LPTn and
//      "\\host\printer"): a device file;
//   4. a name holding "USB": the current device, kept;
//   5. anything else: a network printer, "host", "host:port", "a.b.c.d"
//      (TCP port 9100), "a.b.c.d:port", "[v6]:port".
// Returns the device's open result: 0 opened, non-zero failed.
int selectPort(const char* name);

// The diagnostic for a name of no known form, listing the forms.
void reportUnknownPortName(const char* name);

}  // namespace quilvane
