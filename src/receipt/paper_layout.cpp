// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/paper_layout.h"

#include <cstring>

#include "receipt/text_utilities.h"

namespace quilvane {
namespace {

// The dots of a character of each font, the same on both papers.
constexpr int kFontADots = 12;
constexpr int kFontBDots = 9;

bool isSeparator(char c) {
    return c != '\0' && std::strchr("/.?&=", c) != nullptr;
}

}  // namespace

int paperColumns(PaperFont font) {
    return paperDots() / (font == PaperFont::A ? kFontADots : kFontBDots);
}

std::string fitText(const std::string& text, int width) {
    if (width <= 0) return "";
    return text.substr(0, pieceEnd(text, 0, static_cast<std::size_t>(width)));
}

std::vector<std::string> wrapText(const std::string& text, int width, LineBreaks breaks) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    const bool separators = breaks == LineBreaks::Separators;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        for (char& c : paragraph) {
            if (c == '\r') c = ' ';
        }
        std::size_t at = 0;
        do {
            std::size_t cut = pieceEnd(paragraph, at, static_cast<std::size_t>(width));
            if (cut < paragraph.size() && paragraph[cut] != ' ') {
                // Back to the last place of the piece a line may end at, when
                // the piece has one: a blank (which the break drops) or just
                // after a separator. Only the piece is searched, so that a
                // paragraph costs its length, not its length times its lines.
                for (std::size_t back = cut; back > at; --back) {
                    if (paragraph[back] == ' ') {
                        cut = back;
                        break;
                    }
                    if (separators && isSeparator(paragraph[back - 1])) {
                        cut = back;
                        break;
                    }
                }
            }
            std::string line = paragraph.substr(at, cut - at);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            at = cut;
            while (at < paragraph.size() && paragraph[at] == ' ') ++at;
        } while (at < paragraph.size());
        start = end + 1;
    }
    return lines;
}

}  // namespace quilvane
