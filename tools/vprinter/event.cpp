// SPDX-License-Identifier: LGPL-2.1-or-later
#include "event.h"

#include <cstdio>

namespace quilvane::vprinter {

std::string Event::field(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return "";
}

std::string Event::json() const {
    std::string out = "{\"type\":" + jsonString(type);
    for (const auto& [key, value] : fields) out += "," + jsonString(key) + ":" + jsonString(value);
    return out + "}";
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Pass well-formed UTF-8 sequences through, replace anything else.
            int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
            bool valid = extra > 0;
            for (int k = 1; valid && k <= extra; ++k)
                valid =
                    i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                out.append(text, i, extra + 1);
                i += extra;
            } else {
                out += "\xEF\xBF\xBD";
            }
        }
    }
    return out + "\"";
}

}  // namespace quilvane::vprinter
