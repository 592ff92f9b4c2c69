// SPDX-License-Identifier: LGPL-2.1-or-later
#include "page.h"

#include <algorithm>

namespace quilvane::vprinter {

std::string Receipt::textRendering() const {
    std::string out;
    for (const std::string& line : text) out += line + "\n";
    return out;
}

void Page::place(const Bitmap& image, int advance, const std::string& text, int column) {
    if (full()) {
        overflowed_ = true;
        return;
    }
    // A taller item lifts the line: what is drawn keeps to the bottom row.
    if (image.height > line_.height) line_.raise(image.height);
    line_.draw(image, x_, line_.height - image.height);
    items_.push_back({x_, x_ + image.width, column, static_cast<std::uint32_t>(text.size())});
    lineText_ += text;
    lineWidth_ = std::max(lineWidth_, x_ + image.width);
    x_ += advance;
}

void Page::clearLine() {
    items_.clear();
    lineText_.clear();
    line_.setHeight(0);
    lineWidth_ = 0;
    x_ = 0;
}

void Page::grow(int height) {
    if (height <= paper_.height) return;
    paper_.setHeight(height);
}

int Page::origin(const Layout& layout, int width) const {
    int left = std::clamp(layout.leftMargin, 0, width_);
    int area = std::clamp(layout.printWidth, 0, width_ - left);
    if (layout.alignment == 1) return left + std::max(0, (area - width) / 2);
    if (layout.alignment == 2) return left + std::max(0, area - width);
    return left;
}

namespace {

// The characters of UTF-8 text, not its bytes.
std::size_t characters(const char* text, std::size_t bytes) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void Page::printLine(const Layout& layout, int feed) {
    if (full()) {
        overflowed_ = true;
        clearLine();
        return;
    }
    if (items_.empty()) {
        text_.emplace_back();
        this->feed(feed);
        x_ = 0;
        return;
    }
    int height = line_.height;
    int left = origin(layout, std::max(lineWidth_, x_));
    grow(y_ + height);
    paper_.draw(line_, left, y_);
    std::string line;
    std::size_t length = 0;  // of line, in characters
    std::size_t from = 0;    // the item's text in lineText_
    int end = -1;            // where the previous item ended
    for (const Item& item : items_) {
        std::size_t column = static_cast<std::size_t>((left + item.x) / std::max(1, item.column));
        // Characters that follow each other stay together (a double-width
        // word reads as one word); a gap opens blank columns.
        if (item.x != end && column > length) {
            line.append(column - length, ' ');
            length = column;
        }
        line.append(lineText_, from, item.textBytes);
        length += characters(lineText_.data() + from, item.textBytes);
        from += item.textBytes;
        end = item.end;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text_.push_back(line);
    y_ += std::max(height, feed);
    clearLine();
}

int Page::printBlock(const Bitmap& image, const Layout& layout, const std::string& text) {
    return block(image, layout, text);
}

int Page::printBlock(const Paper& image, const Layout& layout, const std::string& text) {
    return block(image, layout, text);
}

template <typename Picture>
int Page::block(const Picture& image, const Layout& layout, const std::string& text) {
    // The part of the block below the longest receipt is left off.
    int height = std::min(image.height, room());
    if (height < image.height || full()) overflowed_ = true;
    if (full()) return -1;
    int left = origin(layout, image.width);
    grow(y_ + height);
    paper_.draw(image, left, y_);
    y_ += height;
    text_.push_back(text);
    return left;
}

std::vector<Page::SymbolArea> Page::symbolsWithoutQuietZone() const {
    std::vector<SymbolArea> out;
    for (const SymbolArea& a : symbols_) {
        int left = a.x - a.quietX, right = a.x + a.width, top = a.y - a.quietY;
        int outerWidth = a.width + 2 * a.quietX;
        bool inked = left < -kPaperEdge || right + a.quietX > width_ + kPaperEdge ||
                     paper_.inked(left, a.y, a.quietX, a.height) ||
                     paper_.inked(right, a.y, a.quietX, a.height) ||
                     (a.quietY > 0 && (paper_.inked(left, top, outerWidth, a.quietY) ||
                                       paper_.inked(left, a.y + a.height, outerWidth, a.quietY)));
        if (inked) out.push_back(a);
    }
    return out;
}

void Page::feed(int dots) {
    if (dots <= 0) return;
    if (full()) {
        overflowed_ = true;
        return;
    }
    y_ += dots;
}

std::size_t Page::bytesHeld() const {
    std::size_t n = paper_.bits.capacity() + line_.bits.capacity() +
                    items_.capacity() * sizeof(Item) + lineText_.capacity() +
                    text_.capacity() * sizeof(std::string) +
                    symbols_.capacity() * sizeof(SymbolArea);
    for (const std::string& line : text_) n += line.capacity();
    for (const SymbolArea& area : symbols_) n += area.name.capacity();
    return n;
}

Receipt Page::take() {
    Receipt receipt;
    grow(y_);
    receipt.paper = std::move(paper_);
    receipt.text = std::move(text_);
    paper_ = Paper(width_, 0);
    text_.clear();
    clearLine();
    y_ = 0;
    overflowed_ = false;
    symbols_.clear();
    return receipt;
}

}  // namespace quilvane::vprinter
