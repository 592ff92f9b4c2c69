// SPDX-License-Identifier: LGPL-2.1-or-later
// Receipts as pictures on Windows: the virtual printer's drawing (FreeType,
// libzint, libpng) is built for Linux only, so --png is refused with why.
#include "receipt_picture.h"

namespace quilvane::cli {

std::string cannotDrawReceipts() {
    return "--png draws the receipt with the virtual printer, which this Windows build does "
           "not have; draw it with the Linux build of quilvane, or print it with --port";
}

int drawReceipt(Session&, const std::string& subcommand, int, const std::string&,
                const std::function<int()>&) {
    return fail(subcommand, cannotDrawReceipts());
}

}  // namespace quilvane::cli
