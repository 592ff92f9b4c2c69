// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's character set: the receipt's XML texts are UTF-8, the
// printer prints code page 850, or the page a host named (PaginaCodigo).
#pragma once

#include <cstddef>
#include <string>

namespace quilvane {

// Converts UTF-8 text into code page 850 bytes in out, at most capacity of
// them, and returns their count. ASCII passes unchanged. A character that
// code page 850 lacks, and a byte that is no part of a well-formed UTF-8
// sequence, become "?" and are reported as diagnostics (report(), where the
// option Diagnosticos sends them).
std::size_t toCodePage850(const std::string& text, unsigned char* out, std::size_t capacity);

// The same into another of the code pages the library knows (437, 850, 858,
// 860, 1252).
std::size_t toCodePage(const std::string& text, int page, unsigned char* out, std::size_t capacity);

// The receipt's page: 850 unless a host named another with PaginaCodigo.
int receiptCodePage();

}  // namespace quilvane
