// SPDX-License-Identifier: LGPL-2.1-or-later
// The symbols of a build without libzint and libqrencode: the Windows
// build, where the virtual printer serves the tests, which look at the
// bytes rather than at the paper. Every symbol is refused, which shows in
// the receipt's events.
#include "symbols.h"

namespace quilvane::vprinter {

namespace {

Symbol notDrawn(const std::string& name) {
    Symbol symbol;
    symbol.name = name;
    symbol.error = "symbols are not drawn by this build";
    return symbol;
}

}  // namespace

Symbol encodeLinear(int, const std::string&) {
    return notDrawn("barcode");
}

Symbol encodeQr(const std::string&, const QrOptions&) {
    return notDrawn("QR");
}

Symbol encodePdf417(const std::string&, const Pdf417Options&) {
    return notDrawn("PDF417");
}

}  // namespace quilvane::vprinter
