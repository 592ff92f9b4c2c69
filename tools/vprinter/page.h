// SPDX-License-Identifier: LGPL-2.1-or-later
// The paper: rows of glyphs, symbols and raster images laid out on the
// 576 dots of an 80 mm printer, and the same lines as plain text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bitmap.h"
#include "event.h"

namespace quilvane::vprinter {

// Where a line goes across the paper.
struct Layout {
    int leftMargin = 0;   // GS L, dots
    int printWidth = 576; // GS W, dots
    int alignment = 0;    // ESC a: 0 left, 1 centre, 2 right
};

// One receipt: the paper up to a cut, its text and its events.
struct Receipt {
    int number = 0;  // 1 for the first receipt of a printer
    Bitmap paper;    // kPaperWidth dots wide
    std::vector<std::string> text;  // one UTF-8 line per printed line
    std::vector<Event> events;
    std::string textRendering() const;  // the lines joined, each ended by LF
};

class Page {
public:
    static constexpr int kPaperWidth = 576;
    // The longest receipt: 4 m of paper at 203 dpi, or so many lines. Beyond
    // either nothing more is laid out until the cut, so a host that never
    // cuts (or sends megabytes of anything) cannot take all memory.
    static constexpr int kMaxHeight = 32000;
    static constexpr std::size_t kMaxLines = 20000;

    // Whether the receipt has reached its longest; anything more is left off.
    bool full() const { return y_ >= kMaxHeight || text_.size() >= kMaxLines; }
    // The dots left before the longest receipt.
    int room() const { return y_ < kMaxHeight ? kMaxHeight - y_ : 0; }
    // Whether something was left off since the last take().
    bool overflowed() const { return overflowed_; }
    void noteOverflow() { overflowed_ = true; }

    // The line being filled.
    bool lineEmpty() const { return items_.empty(); }
    // The dots used on the line so far, from its start.
    int lineX() const { return x_; }
    void setLineX(int x) { x_ = x < 0 ? 0 : x; }
    // Adds an image at the line position; `text` is what it shows in the
    // text rendering and `column` the width of one text column in dots.
    void place(const Bitmap& image, int advance, const std::string& text, int column);

    // Prints the line and moves the paper by feed dots, or by the line's
    // height when that is more.
    void printLine(const Layout& layout, int feed);
    // Drops the line without printing it.
    void clearLine() {
        items_.clear();
        x_ = 0;
    }
    // Prints a block (a barcode, a symbol, a raster image) on a line of its
    // own and moves the paper below it.
    void printBlock(const Bitmap& image, const Layout& layout, const std::string& text);
    void feed(int dots);

    // The paper so far, as a receipt, and a fresh page.
    Receipt take();
    int height() const { return y_; }

private:
    struct Item {
        Bitmap image;
        int x;
        std::string text;
        int column;
    };
    void grow(int height);
    int origin(const Layout& layout, int width) const;
    Bitmap paper_{kPaperWidth, 0};
    int y_ = 0;
    int x_ = 0;
    std::vector<Item> items_;
    std::vector<std::string> text_;
    bool overflowed_ = false;
};

}  // namespace quilvane::vprinter
