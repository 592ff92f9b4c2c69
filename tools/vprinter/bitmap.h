// SPDX-License-Identifier: LGPL-2.1-or-later
// A one-bit picture of dots: the paper, a glyph cell, a symbol.
#pragma once

#include <cstdint>
#include <vector>

namespace quilvane::vprinter {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;  // one byte per dot, rows from the top; 1 is black

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), dots(std::size_t(w) * std::size_t(h), 0) {}

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && dots[std::size_t(y) * width + x];
    }
    void set(int x, int y, bool black = true) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            dots[std::size_t(y) * width + x] = black ? 1 : 0;
    }
    void fill(int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) set(col, row);
    }
    // Draws the black dots of other with its top left corner at (x, y).
    void draw(const Bitmap& other, int x, int y) {
        for (int row = 0; row < other.height; ++row)
            for (int col = 0; col < other.width; ++col)
                if (other.dots[std::size_t(row) * other.width + col]) set(x + col, y + row);
    }
    // Each dot becomes a block of sx by sy dots, as a printer enlarges characters.
    Bitmap scaled(int sx, int sy) const {
        Bitmap out(width * sx, height * sy);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.dots[std::size_t(y) * out.width + x] =
                    dots[std::size_t(y / sy) * width + x / sx];
        return out;
    }
};

}  // namespace quilvane::vprinter
