// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's character set: the receipts' XML texts are UTF-8, the
// printer prints code page 850, or the page a host named (PaginaCodigo),
// which the port open selects with ESC t.
#pragma once

#include <cstddef>
#include <string>

namespace quilvane {

// The receipts' page: 850 unless a host named another with PaginaCodigo.
int receiptCodePage();

// UTF-8 text in the bytes of page (437, 850, 858, 860 or 1252), at most
// capacity of them. The host text converter decodes it: ASCII passes
// unchanged; a character the page lacks becomes "?", and so does each
// maximal part of a broken UTF-8 sequence. Every "?" is reported on standard
// output with the byte that tells the character apart (a letter's second
// byte) or the broken part's first byte.
std::string toCodePage(const std::string& text, int page, std::size_t capacity);

}  // namespace quilvane
