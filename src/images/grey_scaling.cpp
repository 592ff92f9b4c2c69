// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/grey_scaling.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace quilvane {

int scaledHeight(int width, int height, int targetWidth) {
    if (width <= 0 || height <= 0 || targetWidth <= 0) return 0;
    std::int64_t rows = (2 * static_cast<std::int64_t>(height) * targetWidth + width) /
                        (2 * static_cast<std::int64_t>(width));
    return static_cast<int>(std::max<std::int64_t>(rows, 1));
}

std::unique_ptr<unsigned char[]> scaleDown(const unsigned char* grey, int width, int height,
                                           int targetWidth) {
    if (!grey || width <= 0 || height <= 0 || targetWidth <= 0 || targetWidth > width)
        return nullptr;
    const int targetHeight = scaledHeight(width, height, targetWidth);
    const std::int64_t w = width, h = height, tw = targetWidth, th = targetHeight;
    // Both images are laid on one grid: a source pixel is tw units wide and
    // th units tall, a new pixel w units wide and h units tall, so every
    // overlap is a whole number of units and the sums stay exact.
    const std::int64_t area = w * h;
    std::unique_ptr<unsigned char[]> scaled(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(tw) * th]);
    if (!scaled) return nullptr;
    std::vector<std::int64_t> rowSum, sum;
    try {
        rowSum.resize(static_cast<std::size_t>(tw));
        sum.assign(static_cast<std::size_t>(tw), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    std::int64_t newRow = 0;
    for (std::int64_t y = 0; y < h; ++y) {
        // The source row shrunk across: each new column's weighted sum.
        std::fill(rowSum.begin(), rowSum.end(), 0);
        const unsigned char* row = grey + y * w;
        std::int64_t column = 0;
        for (std::int64_t x = 0; x < w; ++x) {
            std::int64_t left = x * tw;
            const std::int64_t right = left + tw;
            while (left < right) {
                const std::int64_t columnEnd = (column + 1) * w;
                const std::int64_t part = std::min(right, columnEnd) - left;
                rowSum[static_cast<std::size_t>(column)] += part * row[x];
                left += part;
                if (left == columnEnd) ++column;
            }
        }
        // Its share of the new row it falls in, or of the two it straddles.
        std::int64_t top = y * th;
        const std::int64_t bottom = top + th;
        while (top < bottom) {
            const std::int64_t rowEnd = (newRow + 1) * h;
            const std::int64_t part = std::min(bottom, rowEnd) - top;
            for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += part * rowSum[c];
            top += part;
            if (top == rowEnd) {
                unsigned char* out = scaled.get() + newRow * tw;
                for (std::size_t c = 0; c < sum.size(); ++c) {
                    out[c] = static_cast<unsigned char>((sum[c] + area / 2) / area);
                    sum[c] = 0;
                }
                ++newRow;
            }
        }
    }
    return scaled;
}

bool ditherToDots(unsigned char* grey, int width, int height) {
    if (!grey || width <= 0 || height <= 0) return true;
    // The errors carried into this row and into the next, one slot either
    // side of the image so that the edges need no test.
    std::vector<int> here, below;
    try {
        here.assign(static_cast<std::size_t>(width) + 2, 0);
        below.assign(static_cast<std::size_t>(width) + 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::int64_t y = 0; y < height; ++y) {
        here.swap(below);
        std::fill(below.begin(), below.end(), 0);
        unsigned char* row = grey + y * width;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const int value = row[x] + here[x + 1];
            const int dot = value < 128 ? 0 : 255;
            row[x] = static_cast<unsigned char>(dot);
            const int error = value - dot;
            here[x + 2] += error * 7 / 16;
            below[x] += error * 3 / 16;
            below[x + 1] += error * 5 / 16;
            below[x + 2] += error / 16;
        }
    }
    return true;
}

}  // namespace quilvane
