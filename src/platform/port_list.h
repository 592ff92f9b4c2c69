// SPDX-License-Identifier: LGPL-2.1-or-later
// Finding the ports this machine offers, without opening any of them: the
// USB printers, serial and parallel ports and printer queues that
// VEK_ListaPortas names. One implementation file per OS, as for the services
// of platform.h; the printer queues each have a file of their own beside
// the queue's printing code.
#pragma once

#include <string>
#include <vector>

namespace quilvane::platform {

// The USB printers that can answer, in the order "USB:1", "USB:2", ...
// count them: on Windows the device interface paths of the USB printer
// class (GUID_DEVINTERFACE_USBPRINT) in the SetupAPI's order, on Linux the
// /dev/usb/lp* devices of the usblp driver by their number.
std::vector<std::string> usbPrinterDevices();

// The same printers as the port list names them: "USB:1", "USB:2", ... on
// Windows, where a device path is no name a person types; the device paths
// on Linux.
std::vector<std::string> usbPrinterPortNames();

// The serial ports: on Windows those of the registry's
// HARDWARE\DEVICEMAP\SERIALCOMM, as COM1 to COM9 and \\.\COM10 above, by
// number; on Linux /dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm* and the
// /dev/ttyS* with a UART behind them, each kind by number.
std::vector<std::string> serialPortNames();

// The parallel ports LPT1 to LPT9 of the registry's
// HARDWARE\DEVICEMAP\PARALLEL PORTS on Windows, by number; none on Linux.
std::vector<std::string> parallelPortNames();

// The printer queues' names, in byte order: the Windows spooler's local
// printers and printer connections (EnumPrinters); the destinations of the
// CUPS server on Linux, none when libcups is not installed or the server
// cannot be reached. A CUPS server that does not answer is given up after
// timeoutMilliseconds (the lookup of its name, the connection and its
// answer together); the Windows spooler is local and does not use it.
std::vector<std::string> printerQueueNames(int timeoutMilliseconds);

#ifndef _WIN32
// The folder that stands for "/" where the lists above look for devices
// (/dev and /sys below it), "" for the system's own. The names found then
// begin with it, so that they still open. For tests, which point it at a
// folder of their own.
void setDeviceRoot(const std::string& root);
#endif

}  // namespace quilvane::platform
