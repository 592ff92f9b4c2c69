// SPDX-License-Identifier: LGPL-2.1-or-later
// The character code tables of ESC t: which character each text byte
// prints in the selected table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quilvane::vprinter {

// The table a printer starts with (and returns to on ESC @).
constexpr int kDefaultCodePage = 850;

// The code page of ESC t n (0 is 437, 2 is 850, ...), or 0 for a table
// this printer does not have.
int codePageOfTable(int n);
// The Unicode character the byte prints in the code page; the byte's own
// value for bytes below 80 and for code pages that are not known.
char32_t decodeByte(int codePage, std::uint8_t byte);
// The characters of bytes 80 to FF in the code page, '?' where the
// system's converter has none: iconv on Linux (code_page_iconv.cpp), the
// system's code pages on Windows (code_page_win32.cpp). decodeByte asks
// once per code page.
std::array<char32_t, 128> decodeUpperHalf(int codePage);
// A Unicode character as UTF-8.
std::string utf8(char32_t c);

}  // namespace quilvane::vprinter
