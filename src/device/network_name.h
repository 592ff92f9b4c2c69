// SPDX-License-Identifier: LGPL-2.1-or-later
// The forms of a network printer's name: "host", "host:port", "a.b.c.d",
// "a.b.c.d:port", "[v6]", "[v6]:port" and a bare IPv6 address.
#pragma once

#include <string>

namespace quilvane {

struct NetworkName {
    std::string host;  // without brackets
    int port = -1;     // -1 when the name gives none
};

// Splits a name into host and port; false when it is none of the forms (an
// empty host, a port that is not 1 to 65535, characters no host name has).
bool splitNetworkName(const char* name, NetworkName& out);

}  // namespace quilvane
