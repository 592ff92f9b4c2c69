// SPDX-License-Identifier: LGPL-2.1-or-later
// What the library does when a host loads and unloads it.
#pragma once

namespace quilvane {

// The load steps, in order: the barcode builder, a fresh unopened serial
// device, the defaults and the configuration file.
void libraryLoad();
// The unload steps, for each printer the host made and then the default
// printer: close the port as the host would, destroy the device and the
// barcode builder; then destroy the printers and the threads' values.
void libraryUnload();

}  // namespace quilvane
