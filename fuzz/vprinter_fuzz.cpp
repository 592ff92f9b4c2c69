// SPDX-License-Identifier: LGPL-2.1-or-later
// Bytes of any content to the virtual printer, in two pieces split where the
// input says: parser, printer state, page, and the text and event outputs of
// every receipt it cuts, a connection's end and a printer stopped and
// resumed between them. The PNG encoder (libpng's) only runs for short
// papers: compressing a whole receipt would take most of each run.
#include <cstddef>
#include <cstdint>

#include "receipt_output.h"
#include "virtual_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::vprinter::VirtualPrinter printer;
    std::size_t split = size ? data[0] % (size + 1) : 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    printer.setReceiptSink([](const quilvane::vprinter::Receipt& receipt) {
        if (receipt.paper.height <= 256) quilvane::vprinter::encodePng(receipt.paper);
        quilvane::vprinter::eventLog(receipt);
        receipt.textRendering();
    });
    // Half the inputs stop the printer between the pieces (it holds the
    // second until the paper is back); each piece is a connection of its own.
    bool hold = size > 1 && (data[1] & 1);
    printer.setHoldWhenStopped(hold);
    printer.receive(bytes, split);
    printer.connectionEnded(split, "closed");
    if (hold) printer.changeStatus("paper-end", "on");
    printer.receive(bytes + split, size - split);
    if (hold) printer.changeStatus("paper-end", "off");
    printer.finish();
    return 0;
}
