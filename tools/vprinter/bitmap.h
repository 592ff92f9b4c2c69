// SPDX-License-Identifier: LGPL-2.1-or-later
// One-bit pictures of dots: a glyph cell, a symbol (Bitmap, a byte a dot,
// quick to make and scale), and the paper (Paper, a bit a dot, since a
// receipt may be as long as a whole roll).
#pragma once

#include <cstddef>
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

// The paper: rows of one bit per dot, the leftmost dot of each byte in its
// high bit, so a whole 80 m roll of 576-dot rows takes 46 MB.
struct Paper {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // height rows of stride() bytes

    Paper() = default;
    Paper(int w, int h) : width(w), height(h), bits(std::size_t(stride()) * std::size_t(h), 0) {}

    int stride() const { return (width + 7) / 8; }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (bits[std::size_t(y) * stride() + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[std::size_t(y) * stride() + std::size_t(x / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    // Makes the paper h rows long; new rows are white.
    void setHeight(int h) {
        bits.resize(std::size_t(stride()) * std::size_t(h), 0);
        height = h;
    }
    // Makes the paper h rows tall, h at least its height, with the new
    // white rows on top: what was drawn keeps its place from the bottom.
    void raise(int h) {
        std::size_t added = std::size_t(stride()) * std::size_t(h - height);
        bits.insert(bits.begin(), added, 0);
        height = h;
    }
    // Draws the black dots of image with its top left corner at (x, y).
    void draw(const Bitmap& image, int x, int y) {
        for (int row = 0; row < image.height; ++row)
            for (int col = 0; col < image.width; ++col)
                if (image.dots[std::size_t(row) * image.width + col]) set(x + col, y + row);
    }
    void draw(const Paper& image, int x, int y) {
        if (x < 0 || y < 0) {
            for (int row = 0; row < image.height; ++row)
                for (int col = 0; col < image.width; ++col)
                    if (image.at(col, row)) set(x + col, y + row);
            return;
        }
        // A byte at a time: each byte of the image lands on one or two
        // bytes of the paper, cut at the right edges of both.
        const std::size_t from = std::size_t(image.stride()), to = std::size_t(stride());
        const std::size_t first = std::size_t(x / 8);
        const int shift = x % 8;
        const auto lastMask = [](int w) {
            return static_cast<std::uint8_t>(w % 8 ? 0xFF << (8 - w % 8) : 0xFF);
        };
        const std::uint8_t imageEnd = lastMask(image.width), paperEnd = lastMask(width);
        for (int row = 0; row < image.height && y + row < height; ++row) {
            const std::uint8_t* in = image.bits.data() + std::size_t(row) * from;
            std::uint8_t* out = bits.data() + std::size_t(y + row) * to;
            for (std::size_t i = 0; i < from && first + i < to; ++i) {
                std::uint8_t byte = i + 1 == from ? in[i] & imageEnd : in[i];
                if (!byte) continue;
                out[first + i] |= static_cast<std::uint8_t>(byte >> shift);
                if (shift && first + i + 1 < to)
                    out[first + i + 1] |= static_cast<std::uint8_t>(byte << (8 - shift));
            }
            if (to) out[to - 1] &= paperEnd;
        }
    }
    void fill(int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) set(col, row);
    }
    // Whether any dot of the rectangle is black.
    bool inked(int x, int y, int w, int h) const {
        for (int row = y < 0 ? 0 : y; row < y + h && row < height; ++row)
            for (int col = x < 0 ? 0 : x; col < x + w && col < width; ++col)
                if (at(col, row)) return true;
        return false;
    }
    // The black dots.
    std::size_t count() const {
        std::size_t n = 0;
        for (std::uint8_t byte : bits)
            for (; byte; byte &= static_cast<std::uint8_t>(byte - 1)) ++n;
        return n;
    }
};

}  // namespace quilvane::vprinter
