// SPDX-License-Identifier: LGPL-2.1-or-later
// The ports of a Linux machine, read from the names in /dev and, for the
// 8250 serial ports, the UART type in /sys. Nothing is opened: the kernel
// makes /dev/ttyS0 to /dev/ttyS3 (or more) whether a UART is there or not,
// and a port without one is no port a printer can be on.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/port_list.h"

namespace quilvane::platform {
namespace {

std::string gDeviceRoot;

// The entries of folder (below the device root) named prefix and a number,
// as full names, in the order of their numbers.
std::vector<std::string> numberedEntries(const std::string& folder, const char* prefix) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::string path = gDeviceRoot + folder;
    if (DIR* directory = ::opendir(path.c_str())) {
        std::size_t prefixLength = std::strlen(prefix);
        while (const dirent* entry = ::readdir(directory)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, prefix, prefixLength) != 0) continue;
            const char* digits = name + prefixLength;
            std::size_t count = std::strspn(digits, "0123456789");
            if (count == 0 || count > 9 || digits[count] != '\0') continue;
            found.emplace_back(std::strtoul(digits, nullptr, 10), name);
        }
        ::closedir(directory);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& [number, name] : found) names.push_back(path + "/" + name);
    return names;
}

// Whether the serial core found a UART for the port: its type is that of a
// chip, 0 (unknown) when the port has none. A port that does not tell is
// left out.
bool hasUart(const std::string& ttyName) {
    std::ifstream type(gDeviceRoot + "/sys/class/tty/" + ttyName + "/type");
    int value = 0;
    return type >> value && value != 0;
}

}  // namespace

void setDeviceRoot(const std::string& root) {
    gDeviceRoot = root;
}

std::vector<std::string> usbPrinterDevices() {
    return numberedEntries("/dev/usb", "lp");
}

std::vector<std::string> usbPrinterPortNames() {
    return usbPrinterDevices();
}

std::vector<std::string> serialPortNames() {
    std::vector<std::string> names;
    for (const char* prefix : {"ttyUSB", "ttyACM", "rfcomm"}) {
        std::vector<std::string> kind = numberedEntries("/dev", prefix);
        names.insert(names.end(), kind.begin(), kind.end());
    }
    for (const std::string& port : numberedEntries("/dev", "ttyS"))
        if (hasUart(port.substr(port.rfind('/') + 1))) names.push_back(port);
    return names;
}

std::vector<std::string> parallelPortNames() {
    return {};
}

}  // namespace quilvane::platform
