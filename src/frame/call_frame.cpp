// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/call_frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quilvane {

std::string formatParameters(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // Logged whole, whatever its length.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

std::string entryLine(const char* name, const std::string* parameters) {
    std::string line = "Funcao: ";
    line += name;
    if (parameters) {
        line += ", Parametro(s) ";
        line += *parameters;
    }
    line += "\n\r";
    return line;
}

std::size_t boundedLength(const char* text, std::size_t limit) {
    const void* end = std::memchr(text, 0, limit);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : limit;
}

}  // namespace quilvane
