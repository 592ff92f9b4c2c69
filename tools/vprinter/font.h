// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's two character fonts, drawn from a real typeface by
// FreeType: font A in cells of 12 x 24 dots (48 columns on 576 dots), font B
// in cells of 9 x 17 (64 columns). Linux opens DejaVu Sans Mono from the
// system's fonts; the Windows build carries the same files inside it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "bitmap.h"

namespace quilvane::vprinter {

enum class Font { A, B };

struct FontMetrics {
    int width;
    int height;
};
inline FontMetrics metricsOf(Font font) {
    return font == Font::A ? FontMetrics{12, 24} : FontMetrics{9, 17};
}

// The cell of a character the typeface lacks: an empty box, visibly.
inline Bitmap missingCharacter(Font font) {
    FontMetrics m = metricsOf(font);
    Bitmap cell(m.width, m.height);
    for (int x = 1; x < m.width - 1; ++x) {
        cell.set(x, 2);
        cell.set(x, m.height - 3);
    }
    for (int y = 2; y < m.height - 2; ++y) {
        cell.set(1, y);
        cell.set(m.width - 2, y);
    }
    return cell;
}

class Typeface {
  public:
    // The monospaced regular and bold faces in fontDirectory (on Windows an
    // empty folder, the default, means the faces built in); without them
    // every character is drawn as a box.
    explicit Typeface(const std::string& fontDirectory = defaultDirectory());
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    static std::string defaultDirectory();
    bool loaded() const;

    // The cell of one character, 12 x 24 or 9 x 17 dots.
    const Bitmap& cell(char32_t c, Font font, bool bold);

  private:
    Bitmap render(char32_t c, Font font, bool bold);
    struct Faces;
    std::unique_ptr<Faces> faces_;
    std::mutex mutex_;
    std::map<std::tuple<char32_t, int, bool>, Bitmap> cache_;
};

// One typeface for the whole process: faces are loaded once.
Typeface& sharedTypeface();

}  // namespace quilvane::vprinter
