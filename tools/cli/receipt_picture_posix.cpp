// SPDX-License-Identifier: LGPL-2.1-or-later
// Receipts as pictures on Linux. The library's port is a file without a
// name, reached through /proc/self/fd: nothing is left in TMPDIR, however
// the run ends, and the name holds none of the words (COM, TTY, USB) that
// would make the library take it for another kind of port.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "output.h"
#include "receipt_picture.h"

namespace quilvane::cli {
namespace {

// Closes the private file however the drawing ends.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Feeds the file's bytes to the printer a piece at a time, so that a long
// receipt is never held twice; false when it cannot be read.
bool feed(int fd, vprinter::VirtualPrinter& printer, std::size_t& total) {
    char chunk[64 * 1024];
    off_t at = 0;
    total = 0;
    for (;;) {
        ssize_t count = ::pread(fd, chunk, sizeof chunk, at);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        printer.receive(chunk, static_cast<std::size_t>(count));
        at += count;
        total += static_cast<std::size_t>(count);
    }
}

}  // namespace

std::string cannotDrawReceipts() {
    return "";
}

int drawReceipt(Session& session, const std::string& subcommand, int paper, const std::string& png,
                const std::function<int()>& print) {
    FileCloser file{privateFile()};
    if (file.fd < 0)
        return fail(subcommand, std::string("no private file for the receipt's bytes in TMPDIR or "
                                            "/tmp: ") +
                                    std::strerror(errno));
    std::string port = "/proc/self/fd/" + std::to_string(file.fd);
    if (QUILVANE_FUNCTION(session, IniciaPorta)(port.c_str()) != 1)
        return fail(subcommand, session.functionName("IniciaPorta") + " could not open the file " +
                                    port + " that takes the receipt's bytes (is /proc mounted?)");
    int status = print();
    QUILVANE_FUNCTION(session, FechaPorta)();
    if (status != 0) return status;

    vprinter::VirtualPrinter printer(vprinter::paperDots(paper));
    std::optional<vprinter::Receipt> first;
    printer.setReceiptSink([&first](const vprinter::Receipt& receipt) {
        if (!first) first = receipt;
    });
    std::size_t bytes = 0;
    if (!feed(file.fd, printer, bytes))
        return fail(subcommand,
                    std::string("cannot read the receipt's bytes back: ") + std::strerror(errno));
    printer.finish();
    if (bytes == 0 || !first) return fail(subcommand, "the library sent no receipt to draw");
    return writePicture(subcommand, *first, png);
}

}  // namespace quilvane::cli
