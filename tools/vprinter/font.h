// The printer's two character fonts, drawn from a real typeface by
// FreeType: font A in cells of 12 x 24 dots (48 columns on 576 dots), font B
// in cells of 9 x 17 (64 columns).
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
FontMetrics metricsOf(Font font);

class Typeface {
public:
    // The monospaced regular and bold faces in fontDirectory; without them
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
