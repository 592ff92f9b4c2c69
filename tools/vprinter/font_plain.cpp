// SPDX-License-Identifier: LGPL-2.1-or-later
// The fonts of a build without FreeType: the Windows build, where the
// virtual printer serves the tests, which look at bytes and replies rather
// than at the paper. Cells keep their sizes, so lines wrap as they do on
// Linux; every character but the blank is a box.
#include "font.h"

namespace quilvane::vprinter {

struct Typeface::Faces {};

Typeface::Typeface(const std::string&) : faces_(new Faces) {}

Typeface::~Typeface() = default;

std::string Typeface::defaultDirectory() {
    return "";
}

bool Typeface::loaded() const {
    return false;
}

const Bitmap& Typeface::cell(char32_t c, Font font, bool bold) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the blank and the box differ, by font.
    auto key = std::make_tuple(c == U' ' ? U' ' : U'\0', font == Font::A ? 0 : 1, false);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    return cache_.emplace(key, render(c, font, bold)).first->second;
}

Bitmap Typeface::render(char32_t c, Font font, bool) {
    if (c == U' ') {
        FontMetrics m = metricsOf(font);
        return Bitmap(m.width, m.height);
    }
    return missingCharacter(font);
}

Typeface& sharedTypeface() {
    static Typeface typeface;
    return typeface;
}

}  // namespace quilvane::vprinter
