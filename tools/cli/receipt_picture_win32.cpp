// SPDX-License-Identifier: LGPL-2.1-or-later
// Receipts as pictures on Windows. The library opens files there only as
// device files (LPT1, \\host\printer), so it prints to the virtual printer
// on a loopback listener of this process instead, on a port the system
// chooses: it reaches no other machine, and the printer answers the
// library's questions as a printer of the default model does.
#include <mutex>
#include <optional>

#include "receipt_picture.h"
#include "tcp_transport.h"

namespace quilvane::cli {
namespace {

// How long the printer may take to read the last of the bytes once the
// library has closed the port; on loopback it is there at once.
constexpr int kDrainMs = 30000;

}  // namespace

std::string cannotDrawReceipts() {
    return "";
}

int drawReceipt(Session& session, const std::string& subcommand, int paper, const std::string& png,
                const std::function<int()>& print) {
    vprinter::VirtualPrinter printer(vprinter::paperDots(paper));
    // The transport's thread draws; this one reads the receipt once it has
    // stopped.
    std::mutex mutex;
    std::optional<vprinter::Receipt> first;
    printer.setReceiptSink([&](const vprinter::Receipt& receipt) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!first) first = receipt;
    });
    int status = 0;
    {
        vprinter::TcpTransport transport(printer, "127.0.0.1", 0);
        if (!transport.listening())
            return fail(subcommand,
                        "no loopback listener for the receipt's bytes: " + transport.error());
        std::string port = "127.0.0.1:" + std::to_string(transport.port());
        if (QUILVANE_FUNCTION(session, IniciaPorta)(port.c_str()) != 1)
            return fail(subcommand, session.functionName("IniciaPorta") +
                                        " could not open the loopback port " + port +
                                        " that takes the receipt's bytes");
        status = print();
        QUILVANE_FUNCTION(session, FechaPorta)();
        if (status == 0 && !transport.waitForDisconnect(kDrainMs))
            return fail(subcommand, "the receipt's bytes did not all arrive over loopback");
    }  // the transport's thread has stopped here
    if (status != 0) return status;
    printer.finish();
    std::lock_guard<std::mutex> lock(mutex);
    if (!first) return fail(subcommand, "the library sent no receipt to draw");
    return writePicture(subcommand, *first, png);
}

}  // namespace quilvane::cli
