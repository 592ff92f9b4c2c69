// SPDX-License-Identifier: LGPL-2.1-or-later
// The list of ports VEK_ListaPortas gives: every port this machine offers,
// each named as VEK_IniciaPorta takes it.
#pragma once

#include <string>
#include <vector>

namespace quilvane {

// The names found, by kind, each as VEK_IniciaPorta takes it (the queues
// without "RAW:").
struct PortSources {
    std::vector<std::string> usbPrinters;
    std::vector<std::string> serialPorts;
    std::vector<std::string> parallelPorts;
    std::vector<std::string> printerQueues;
};

// What the system offers now; a CUPS server that does not answer is given
// up after queueTimeoutMs. Opens nothing.
PortSources systemPortSources(int queueTimeoutMs);

// The list's text: USB printers, serial ports, parallel ports, then the
// queues as "RAW:<name>", each name followed by a line feed. A name the
// library could not open under it is left out: one holding a line break,
// or one that VEK_IniciaPorta would take for another kind of port.
std::string portListText(const PortSources& sources);

}  // namespace quilvane
