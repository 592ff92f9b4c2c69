// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// Chooses the kind of connection from the port name, replacing the current
// device when the kind changes (and for every network address), then opens
// it. The forms, the first that matches deciding:
//   1. "USB:<n>" or "USB:<device path>", "USB:" in any case: a USB printer
//      reached directly;
//   2. a name holding "COM" or "TTY" in any case: a serial port (not when it
//      begins with "RAW:");
//   3. "RAW:<queue>", "RAW:" in any case: a printer queue of the system;
//   4. a device or file path of the system (Linux "/...", Windows LPTn and
//      "\\host\printer"): a device file;
//   5. any other name holding "USB": the current device, kept;
//   6. anything else: a network printer, "host", "host:port", "a.b.c.d"
//      (TCP port 9100), "a.b.c.d:port", "[v6]:port".
// Returns the device's open result: 0 opened, non-zero failed.
int selectPort(const char* name);

// The kind of device selectPort opens for the name (a DeviceKind), -1 for a
// name that keeps the current device. Opens nothing.
int portKindOf(const char* name);

// The diagnostic for a name of no known form, listing the forms.
void reportUnknownPortName(const char* name);

}  // namespace quilvane
