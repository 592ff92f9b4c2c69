// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer commands of the receipt line attributes, for receipts that
// build their bytes in memory rather than in the CF-e command file.
#pragma once

#include <string>

namespace quilvane {

// The bytes writeAttributes writes for these attribute bits, in the same
// fixed order (bold on or off always).
std::string attributeCommands(unsigned attributes);

}  // namespace quilvane
