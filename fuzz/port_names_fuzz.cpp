// SPDX-License-Identifier: LGPL-2.1-or-later
// Port names of any content, through the parsers that turn a name into what
// is opened: the serial device path, the numeric IPv4 address and the
// network name's host and port. The
// opening itself is left out: a fuzzer must not open the machine's terminals
// or connect anywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/network_name.h"
#include "platform/platform.h"
#include "platform/serial_posix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A host's text ends at its first zero.
    std::string name(reinterpret_cast<const char*>(data), size);
    name.resize(std::char_traits<char>::length(name.c_str()));
    std::string path = quilvane::platform::serialDevicePath(name.c_str());
    std::uint32_t address = 0;
    bool parsed = quilvane::platform::parseIPv4Address(name.c_str(), address);
    // A name that parses as an address holds only digits, dots and a port.
    if (parsed && name.find_first_not_of("0123456789.:") != std::string::npos &&
        name.find(':') == std::string::npos)
        __builtin_trap();
    quilvane::NetworkName network;
    if (quilvane::splitNetworkName(name.c_str(), network) &&
        (network.host.empty() || network.port == 0 || network.port > 65535 ||
         network.host.size() > name.size()))
        __builtin_trap();
    return static_cast<int>(path.size() & 0);
}
