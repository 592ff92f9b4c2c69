// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Windows). The DLL
// shares the C run-time library of the host, so its printf reaches the same
// descriptor 1.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "output.h"

namespace quilvane::cli {

std::FILE* separateLibraryOutput() {
    std::fflush(stdout);
    int results = _dup(_fileno(stdout));
    if (results < 0) return stdout;
    if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) {
        _close(results);
        return stdout;
    }
    std::FILE* stream = _fdopen(results, "w");
    return stream ? stream : stdout;
}

std::string terminalEncoding() {
    // Command lines reach the program in the ANSI code page.
    switch (::GetACP()) {
        case 1252:
            return "cp1252";
        case 65001:
            return "utf-8";
        default:
            return "";
    }
}

bool readStandardInput(std::string& text) {
    _setmode(_fileno(stdin), _O_BINARY);
    text.clear();
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
    return !std::ferror(stdin);
}

}  // namespace quilvane::cli
