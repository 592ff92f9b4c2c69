// SPDX-License-Identifier: LGPL-2.1-or-later
// A virtual printer of a benchmark's own behind a TCP transport, on the
// first free loopback address of a block (block is "127.13.0." and the
// like), so that no other program or row shares it; no transport when every
// address is taken.
#pragma once

#include <memory>
#include <string>

#include "tcp_transport.h"
#include "virtual_printer.h"

namespace quilvane::bench {

struct VirtualTcpPrinter {
    explicit VirtualTcpPrinter(const std::string& block) {
        for (int host = 1; host < 250 && !transport; ++host) {
            std::string candidate = block + std::to_string(host);
            auto attempt = std::make_unique<vprinter::TcpTransport>(printer, candidate);
            if (attempt->listening()) {
                transport = std::move(attempt);
                address = candidate;
            }
        }
    }
    vprinter::VirtualPrinter printer;
    std::unique_ptr<vprinter::TcpTransport> transport;
    std::string address;
};

}  // namespace quilvane::bench
