// SPDX-License-Identifier: LGPL-2.1-or-later
// Whether barcode and symbol data can print, checked before anything is
// sent: the lengths the library's functions take (with or without the check
// digit) and what the printer draws (digits, check digits, character sets,
// the largest QR code and PDF417 symbol). A printer given data it cannot
// draw prints nothing, and the call still reports done; these checks are
// the host's, the library sends what it is given.
#pragma once

#include <string>

namespace quilvane::cli {

// The rule that data breaks for the barcode of function (the name after
// ImprimeCodigoBarras: "EAN13", "ITF"), or empty when it can print; name is
// the symbology as the person wrote it ("ean13", "i2of5"), for the message.
std::string barcodeProblem(const std::string& name, const std::string& function,
                           const std::string& data);

// The same for a QR code at error correction level 0 (L) to 3 (H): the data
// must fit the largest QR code, version 40, at that level.
std::string qrCodeProblem(const std::string& data, int level);

// The same for a PDF417 symbol: the data must fit the largest one (925 data
// codewords).
std::string pdf417Problem(const std::string& data);

}  // namespace quilvane::cli
