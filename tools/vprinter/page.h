// SPDX-License-Identifier: LGPL-2.1-or-later
// The paper: rows of glyphs, symbols and raster images laid out on the
// printable dots of an 80 mm or a 58 mm roll, and the same lines as plain
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "event.h"

namespace quilvane::vprinter {

// The rolls the printer takes, by their printable dots at 203 dpi: 80 mm
// paper prints 72 mm (576 dots, 48 columns of font A, 64 of font B), the
// default; 58 mm paper prints 48 mm (384 dots, 32 and 42 columns).
constexpr int kPaper80Dots = 576;
constexpr int kPaper58Dots = 384;
// The printable dots of a roll that many millimetres wide (58 or 80); 0 for
// a width the printer does not take.
constexpr int paperDots(int millimetres) {
    return millimetres == 80 ? kPaper80Dots : millimetres == 58 ? kPaper58Dots : 0;
}
// The roll's width in millimetres (58 or 80) of that many printable dots.
constexpr int paperMillimetres(int dots) {
    return dots == kPaper58Dots ? 58 : 80;
}

// Where a line goes across the paper.
struct Layout {
    int leftMargin = 0;             // GS L, dots
    int printWidth = kPaper80Dots;  // GS W, dots
    int alignment = 0;              // ESC a: 0 left, 1 centre, 2 right
};

// One receipt: the paper up to a cut, its text and its events.
struct Receipt {
    int number = 0;                 // 1 for the first receipt of a printer
    Paper paper;                    // the roll's printable dots wide
    std::vector<std::string> text;  // one UTF-8 line per printed line
    std::vector<Event> events;
    std::string textRendering() const;  // the lines joined, each ended by LF
};

class Page {
  public:
    // A page of paper that many printable dots wide (kPaper80Dots or
    // kPaper58Dots).
    explicit Page(int width = kPaper80Dots) : width_(width) {}
    int width() const { return width_; }
    // The white on either side of the printed width: 4 mm of an 80 mm roll,
    // and no more is counted on the narrower one.
    static constexpr int kPaperEdge = 32;
    // The longest receipt: a whole roll, 80 m of paper at 203 dpi, or so
    // many lines (a line feed of 0 dots adds a line and no paper). Beyond
    // either nothing more is laid out until the cut, so a host that never
    // cuts (or sends megabytes of anything) cannot take all memory: the
    // paper takes a bit a dot, 46 MB at most.
    static constexpr int kMaxHeight = 640000;
    static constexpr std::size_t kMaxLines = 80000;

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
    // Draws an image at the line position; `text` is what it shows in the
    // text rendering and `column` the width of one text column in dots.
    void place(const Bitmap& image, int advance, const std::string& text, int column);

    // Prints the line and moves the paper by feed dots, or by the line's
    // height when that is more.
    void printLine(const Layout& layout, int feed);
    // Drops the line without printing it.
    void clearLine();
    // Prints a block (a barcode, a symbol, a raster image) on a line of its
    // own and moves the paper below it. Returns the block's left edge on the
    // paper, -1 when it was left off.
    int printBlock(const Bitmap& image, const Layout& layout, const std::string& text);
    int printBlock(const Paper& image, const Layout& layout, const std::string& text);

    // A symbol on the paper and the white it needs around it.
    struct SymbolArea {
        std::string name;
        int x, y, width, height;
        int quietX, quietY;  // dots of white needed left and right, above and below
    };
    void noteSymbol(const SymbolArea& area) { symbols_.push_back(area); }
    // The symbols of the receipt so far with ink closer than their white,
    // or too close to the paper's edge for it.
    std::vector<SymbolArea> symbolsWithoutQuietZone() const;
    void feed(int dots);

    // The paper so far, as a receipt, and a fresh page.
    Receipt take();
    int height() const { return y_; }
    // Copies of the paper down to where it has moved, and of the lines
    // printed so far.
    Paper paperSoFar() const {
        Paper copy = paper_;
        copy.setHeight(y_);
        return copy;
    }
    const std::vector<std::string>& lines() const { return text_; }
    // The bytes the page holds: the paper so far, the line being filled
    // (its one picture, at most the paper's width by its tallest
    // character, and a few bytes a character for its text) and the lines.
    std::size_t bytesHeld() const;

  private:
    // A character or image of the line being filled, as the text rendering
    // needs it; its dots are on line_ already.
    struct Item {
        int x;    // where it starts on the line, dots
        int end;  // where its picture ends
        int column;
        std::uint32_t textBytes;  // its text in lineText_, after the items before it
    };
    void grow(int height);
    template <typename Picture>
    int block(const Picture& image, const Layout& layout, const std::string& text);
    int origin(const Layout& layout, int width) const;
    int width_;
    Paper paper_{width_, 0};
    int y_ = 0;
    int x_ = 0;
    std::vector<Item> items_;
    std::string lineText_;  // the texts of items_, one after another
    // The dots of the line being filled, from its start, every item standing
    // on the bottom row as characters of different heights do on a printer.
    // As wide as the paper (what lies beyond is never printed) and as tall
    // as the tallest item, however many items are drawn over each other.
    Paper line_{width_, 0};
    int lineWidth_ = 0;  // the furthest end of an item
    std::vector<std::string> text_;
    bool overflowed_ = false;
    std::vector<SymbolArea> symbols_;
};

}  // namespace quilvane::vprinter
