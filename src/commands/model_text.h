// SPDX-License-Identifier: LGPL-2.1-or-later
// Normalising the printer's model reply before it is matched.
#pragma once

namespace quilvane {

// Keeps the part from the first '_' (within the first 200 characters) to the
// end; without '_' the text becomes empty. Bytes behind the new end, up to
// the old length, become zero.
void keepFromUnderscore(char* text);

// Removes blanks (0x20 only) from the end, then from the start.
void trimSpaces(char* text);

}  // namespace quilvane
