// SPDX-License-Identifier: LGPL-2.1-or-later
// A receipt drawn to a PNG file instead of printed (--png of sat, sat-cancel
// and nfce), for sending it by e-mail or a messaging app. The library prints
// into a private file in place of a printer, in this process, and the
// virtual printer's own drawing turns those bytes into the paper, up to the
// first cut.
#pragma once

#include <functional>
#include <string>

#include "session.h"
#include "virtual_printer.h"

namespace quilvane::cli {

// Why this build cannot draw receipts; empty when it can (both builds can
// today: the check stays for a build without the drawing).
std::string cannotDrawReceipts();

// Opens the library's port on a private file, runs print (which calls the
// library's receipt function and returns its exit status), closes the port,
// and writes the receipt the library sent as a PNG of paper millimetres (58
// or 80) into png. Returns the exit status: print's when it failed, 1 with a
// message when the port cannot be opened, nothing was sent or the file
// cannot be written, 0 when the picture is written.
int drawReceipt(Session& session, const std::string& subcommand, int paper, const std::string& png,
                const std::function<int()>& print);

// Writes receipt as a PNG file at png: 0, or 1 with a message when it cannot
// be encoded or written (a file it began is removed).
int writePicture(const std::string& subcommand, const vprinter::Receipt& receipt,
                 const std::string& png);

}  // namespace quilvane::cli
