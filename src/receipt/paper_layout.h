// SPDX-License-Identifier: LGPL-2.1-or-later
// The paper the receipts are laid out on (the option LarguraPapel): its
// printable dots and the columns each printer font holds across them, and
// the breaking of texts into lines of those columns.
#pragma once

#include <string>
#include <vector>

#include "frame/options.h"

namespace quilvane {

// The printer's two character fonts: A 12 dots wide, B 9.
enum class PaperFont { A, B };

// The characters of font across the paper: 48 in font A or 64 in font B on
// 80 mm, 32 or 42 on 58 mm.
int paperColumns(PaperFont font);

// Where a line may break besides blanks.
enum class LineBreaks {
    Blanks,      // between words only
    Separators,  // also after '/', '.', '?', '&' and '=': URLs and keys
};

// text broken into lines of at most width printed characters, at its own
// line ends and at blanks (or separators), never inside a word unless the
// word alone is wider than the line; the blanks at a break are dropped. Its
// cost is linear in the text's length: each line looks back over itself
// only.
std::vector<std::string> wrapText(const std::string& text, int width,
                                  LineBreaks breaks = LineBreaks::Blanks);
// text cut to width printed characters, never inside a character.
std::string fitText(const std::string& text, int width);

}  // namespace quilvane
