// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/network_name.h"

#include <cctype>
#include <cstring>

namespace quilvane {
namespace {

bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

// Letters, digits, "-", "_" and "." (host names and dotted addresses).
bool isHostName(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_' && c != '.') return false;
    }
    return true;
}

// Hex digits, ":", "." (an IPv4 tail) and a "%" zone such as "%eth0".
bool isIPv6Address(const std::string& host) {
    if (host.find(':') == std::string::npos) return false;
    std::size_t zone = host.find('%');
    for (std::size_t i = 0; i < host.size(); ++i) {
        unsigned char u = static_cast<unsigned char>(host[i]);
        if (zone != std::string::npos && i > zone) {
            if (!std::isalnum(u) && host[i] != '-' && host[i] != '_' && host[i] != '.')
                return false;
        } else if (i != zone && !std::isxdigit(u) && host[i] != ':' && host[i] != '.') {
            return false;
        }
    }
    return zone == std::string::npos || zone + 1 < host.size();
}

}  // namespace

bool splitNetworkName(const char* name, NetworkName& out) {
    out = NetworkName{};
    if (!name) return false;
    std::string text(name);
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos) return false;
        out.host = text.substr(1, close - 1);
        std::string rest = text.substr(close + 1);
        if (!rest.empty() && (rest[0] != ':' || !parsePort(rest.substr(1), out.port))) return false;
        return isIPv6Address(out.host);
    }
    std::size_t first = text.find(':');
    if (first != std::string::npos && text.find(':', first + 1) != std::string::npos) {
        out.host = text;  // two colons or more: an IPv6 address without a port
        return isIPv6Address(out.host);
    }
    if (first != std::string::npos) {
        if (!parsePort(text.substr(first + 1), out.port)) return false;
        text.resize(first);
    }
    out.host = text;
    return isHostName(out.host);
}

}  // namespace quilvane
