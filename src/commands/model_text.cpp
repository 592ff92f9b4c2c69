// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands/model_text.h"

#include <cstring>

namespace quilvane {

void keepFromUnderscore(char* text) {
    std::size_t length = std::strlen(text);
    std::size_t considered = length < 200 ? length : 200;
    const char* found = static_cast<const char*>(std::memchr(text, '_', considered));
    std::size_t from = found ? static_cast<std::size_t>(found - text) : length;
    std::size_t kept = length - from;
    std::memmove(text, text + from, kept);
    std::memset(text + kept, 0, length - kept);
}

void trimSpaces(char* text) {
    std::size_t end = std::strlen(text);
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    std::size_t start = 0;
    while (text[start] == ' ') ++start;
    std::memmove(text, text + start, end - start + 1);
}

}  // namespace quilvane
