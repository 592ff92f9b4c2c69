// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial and parallel ports of a Windows machine, as the drivers record
// them in the registry's device map (HKLM\HARDWARE\DEVICEMAP): each value
// names a port, such as "COM3". Nothing is opened.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/port_list.h"

namespace quilvane::platform {
namespace {

// The text values of a key of the device map.
std::vector<std::string> deviceMapValues(const char* key) {
    std::vector<std::string> values;
    HKEY map = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &map) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0; index < 4096; ++index) {
        char name[256];
        DWORD nameLength = sizeof name;
        BYTE data[256];
        DWORD dataLength = sizeof data - 1;
        DWORD type = 0;
        LONG result =
            ::RegEnumValueA(map, index, name, &nameLength, nullptr, &type, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;  // too long, or no text
        data[dataLength] = 0;
        values.emplace_back(reinterpret_cast<const char*>(data));
    }
    ::RegCloseKey(map);
    return values;
}

// The number of a port name such as "COM12" or "LPT1" of that prefix, 0
// when the name is not one.
unsigned long portNumber(const std::string& name, const char* prefix) {
    std::size_t length = std::strlen(prefix);
    if (name.size() <= length || name.size() > length + 3) return 0;
    for (std::size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return 0;
    for (std::size_t i = length; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    return std::strtoul(name.c_str() + length, nullptr, 10);
}

}  // namespace

std::vector<std::string> serialPortNames() {
    std::vector<std::pair<unsigned long, std::string>> ports;
    for (std::string& value : deviceMapValues("HARDWARE\\DEVICEMAP\\SERIALCOMM")) {
        unsigned long number = portNumber(value, "COM");
        // Above COM9 the system knows the port only by its device path.
        if (number > 9) value = "\\\\.\\" + value;
        // A driver's port of another name sorts after the COM ports.
        ports.emplace_back(number == 0 ? 0xFFFFFFFFul : number, value);
    }
    std::sort(ports.begin(), ports.end());
    std::vector<std::string> names;
    for (auto& [number, name] : ports) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> parallelPortNames() {
    // Each value is a device name such as "\DosDevices\LPT1".
    std::vector<std::pair<unsigned long, std::string>> ports;
    for (const std::string& value : deviceMapValues("HARDWARE\\DEVICEMAP\\PARALLEL PORTS")) {
        std::string name = value.substr(value.find_last_of('\\') + 1);
        unsigned long number = portNumber(name, "LPT");
        if (number >= 1 && number <= 9) ports.emplace_back(number, "LPT" + std::to_string(number));
    }
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    std::vector<std::string> names;
    for (auto& [number, name] : ports) names.push_back(std::move(name));
    return names;
}

}  // namespace quilvane::platform
