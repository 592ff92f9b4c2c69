// SPDX-License-Identifier: LGPL-2.1-or-later
// The upper halves of the code pages, decoded with the system's own code
// page tables.
#include <windows.h>

#include "code_page.h"

namespace quilvane::vprinter {

std::array<char32_t, 128> decodeUpperHalf(int codePage) {
    std::array<char32_t, 128> upper{};
    for (int i = 0; i < 128; ++i) {
        upper[i] = U'?';
        char in = static_cast<char>(0x80 + i);
        wchar_t out[2] = {};
        // Every character of these tables is in the Basic Multilingual Plane.
        if (::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, &in, 1, out,
                                  2) == 1)
            upper[i] = static_cast<char32_t>(out[0]);
    }
    return upper;
}

}  // namespace quilvane::vprinter
