// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Linux).
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <iostream>
#include <iterator>

#include "output.h"

namespace quilvane::cli {

std::FILE* separateLibraryOutput() {
    std::fflush(stdout);
    int results = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (results < 0) return stdout;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(results);
        return stdout;
    }
    std::FILE* stream = ::fdopen(results, "w");
    return stream ? stream : stdout;
}

std::string terminalEncoding() {
    // The locale's character set: LC_ALL, LC_CTYPE or LANG, as a terminal
    // program takes it.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, "")) return "";
    std::string codeset = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    std::string name;
    for (char c : codeset)
        if (c != '-' && c != '_')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "utf8") return "utf-8";
    if (name == "cp1252" || name == "windows1252" || name == "iso88591") return "cp1252";
    return "";
}

bool readStandardInput(std::string& text) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
}

}  // namespace quilvane::cli
