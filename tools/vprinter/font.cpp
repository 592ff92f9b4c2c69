// SPDX-License-Identifier: LGPL-2.1-or-later
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#ifdef QUILVANE_VPRINTER_EMBEDDED_FONTS
// Windows has no system copy of the faces: the build carries them.
#include "DejaVuSansMono-Bold.h"
#include "DejaVuSansMono.h"
#define QUILVANE_VPRINTER_FONT_DIR ""
#endif

#ifndef QUILVANE_VPRINTER_FONT_DIR
#define QUILVANE_VPRINTER_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace quilvane::vprinter {

namespace {

// Pixel sizes of the em square that make DejaVu Sans Mono's advance and
// line height fill the printer's cells.
double emPixels(Font font) {
    return font == Font::A ? 20.0 : 14.5;
}

}  // namespace

struct Typeface::Faces {
    FT_Library library = nullptr;
    FT_Face face[2] = {nullptr, nullptr};  // regular, bold
    ~Faces() {
        for (FT_Face f : face)
            if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
};

Typeface::Typeface(const std::string& fontDirectory) : faces_(new Faces) {
    if (FT_Init_FreeType(&faces_->library) != 0) {
        faces_->library = nullptr;
        return;
    }
    const char* names[2] = {"/DejaVuSansMono.ttf", "/DejaVuSansMono-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
#ifdef QUILVANE_VPRINTER_EMBEDDED_FONTS
        // No folder: the faces built in.
        if (fontDirectory.empty()) {
            const FT_Byte* data[2] = {kDejaVuSansMono, kDejaVuSansMonoBold};
            const FT_Long sizes[2] = {sizeof kDejaVuSansMono, sizeof kDejaVuSansMonoBold};
            if (FT_New_Memory_Face(faces_->library, data[i], sizes[i], 0, &faces_->face[i]))
                faces_->face[i] = nullptr;
            continue;
        }
#endif
        if (FT_New_Face(faces_->library, (fontDirectory + names[i]).c_str(), 0, &faces_->face[i]))
            faces_->face[i] = nullptr;
    }
}

Typeface::~Typeface() = default;

std::string Typeface::defaultDirectory() {
    return QUILVANE_VPRINTER_FONT_DIR;
}

bool Typeface::loaded() const {
    return faces_->face[0] && faces_->face[1];
}

const Bitmap& Typeface::cell(char32_t c, Font font, bool bold) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto key = std::make_tuple(c, font == Font::A ? 0 : 1, bold);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    return cache_.emplace(key, render(c, font, bold)).first->second;
}

Bitmap Typeface::render(char32_t c, Font font, bool bold) {
    FontMetrics m = metricsOf(font);
    Bitmap cell(m.width, m.height);
    if (c == U' ') return cell;
    FT_Face face = faces_->face[bold ? 1 : 0];
    if (!face) face = faces_->face[0];
    FT_UInt index = face ? FT_Get_Char_Index(face, c) : 0;
    if (!face || index == 0) return missingCharacter(font);
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(emPixels(font) * 64), 72, 72);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return cell;
    int ascender = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
    int descender = static_cast<int>(std::lround(-face->size->metrics.descender / 64.0));
    // Centre the face's line box in the cell.
    int baseline = ascender + (m.height - ascender - descender) / 2;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    int left = face->glyph->bitmap_left +
               (m.width - static_cast<int>(std::lround(face->glyph->advance.x / 64.0))) / 2;
    int top = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
            if (bitmap.buffer[row * bitmap.pitch + col] >= 112)
                cell.set(left + static_cast<int>(col), top + static_cast<int>(row));
    return cell;
}

Typeface& sharedTypeface() {
    static Typeface typeface;
    return typeface;
}

}  // namespace quilvane::vprinter
