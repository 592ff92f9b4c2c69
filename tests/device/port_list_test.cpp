// SPDX-License-Identifier: LGPL-2.1-or-later
// The port list's text from the names found: the order of the kinds, and
// the names left out because VEK_IniciaPorta could not open them as found.
#include "device/port_list.h"

#include <gtest/gtest.h>

namespace quilvane::testing {
namespace {

TEST(PortListText, KindsInOrderEachNameOnALineOfItsOwn) {
    PortSources sources;
    sources.printerQueues = {"Caixa 1", "Comprovantes"};
    sources.parallelPorts = {};
    sources.serialPorts = {"COM3", "\\\\.\\COM12"};
    sources.usbPrinters = {"USB:1", "USB:2"};
    EXPECT_EQ(portListText(sources),
              "USB:1\nUSB:2\nCOM3\n\\\\.\\COM12\nRAW:Caixa 1\nRAW:Comprovantes\n");
    EXPECT_EQ(portListText(PortSources{}), "");
}

TEST(PortListText, NamesTheLibraryWouldNotOpenAsFoundAreLeftOut) {
    PortSources sources;
    sources.usbPrinters = {"USB:1", "", "printer.local"};
    // A driver's port that does not read as a serial port; one that reads
    // as a queue.
    sources.serialPorts = {"CNCA0", "RAW:COM4", "COM4"};
    // Line breaks would make two lines of one name.
    sources.printerQueues = {"Caixa\n2", "Caixa\r3", "Caixa 4", ""};
    EXPECT_EQ(portListText(sources), "USB:1\nCOM4\nRAW:Caixa 4\n");
}

TEST(PortListText, ParallelPortsAndUsbDevicesAsThisSystemNamesThem) {
    PortSources sources;
#ifdef _WIN32
    sources.parallelPorts = {"LPT1", "LPT10"};
    sources.usbPrinters = {"USB:1", "/dev/usb/lp0"};
    EXPECT_EQ(portListText(sources), "USB:1\nLPT1\n");
#else
    sources.parallelPorts = {"LPT1", "/dev/lp0"};
    sources.usbPrinters = {"/dev/usb/lp0", "/dev/usb/lp1"};
    EXPECT_EQ(portListText(sources), "/dev/usb/lp0\n/dev/usb/lp1\n/dev/lp0\n");
#endif
}

}  // namespace
}  // namespace quilvane::testing
