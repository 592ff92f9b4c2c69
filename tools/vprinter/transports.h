// SPDX-License-Identifier: LGPL-2.1-or-later
// The transports of the virtual printer. Each only feeds bytes in and
// sends the printer's replies back: a TCP listener for the network path, a
// pseudo-terminal for the serial path (Linux).
#pragma once

#include "pty_transport.h"
#include "tcp_transport.h"
