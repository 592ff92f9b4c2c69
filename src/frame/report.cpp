// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "frame/call_log.h"
#include "frame/library_state.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Each line of the diagnostic as a record of its own, ending like the call
// frame's lines; empty lines and the line ends themselves are left out.
void logLines(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) logWrite(text.substr(start, end - start) + "\n\r");
        start = end + 1;
    }
}

}  // namespace

void report(const char* format, ...) {
    Diagnostics where = libraryState().diagnostics;
    if (where == Diagnostics::None) return;
    va_list args;
    va_start(args, format);
    if (where == Diagnostics::StandardOutput) {
        platform::writeDiagnostic(format, args);
        va_end(args);
        return;
    }
    std::string text = formatted(format, args);
    va_end(args);
    logLines(text);
}

}  // namespace quilvane
