// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Linux).
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "output.h"

namespace quilvane::cli {
namespace {

// The locale's character set, LC_ALL, LC_CTYPE or LANG, as a terminal
// program takes it; "" when the locale cannot be set.
std::string localeCodeset() {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, "")) return "";
    std::string codeset = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

}  // namespace

int anonymousFile(const std::string& folder) {
    int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
    if (file >= 0) return file;
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string pattern = folder + "/quilvane-XXXXXX";
    file = ::mkostemp(pattern.data(), O_APPEND | O_CLOEXEC);
    if (file >= 0) ::unlink(pattern.c_str());
    return file;
}

int privateFile() {
    const char* folder = ::getenv("TMPDIR");
    int file = folder && *folder ? anonymousFile(folder) : -1;
    return file >= 0 ? file : anonymousFile("/tmp");
}

LibraryOutput::~LibraryOutput() {
    if (kept_ >= 0) ::close(kept_);
}

std::FILE* LibraryOutput::start() {
    std::fflush(stdout);
    int results = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (results < 0) return stdout;
    // Appending, the library's writes land at the file's end however far
    // take() has emptied it.
    int file = privateFile();
    int target = file >= 0 ? file : STDERR_FILENO;
    if (::dup2(target, STDOUT_FILENO) < 0) {
        if (file >= 0) ::close(file);
        ::close(results);
        return stdout;
    }
    kept_ = file;
    std::FILE* stream = ::fdopen(results, "w");
    return stream ? stream : stdout;
}

std::string LibraryOutput::take() {
    if (kept_ < 0) return "";
    std::fflush(stdout);
    std::string text;
    char chunk[4096];
    off_t at = static_cast<off_t>(consumed_);
    for (;;) {
        ssize_t count = ::pread(kept_, chunk, sizeof chunk, at);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(chunk, static_cast<std::size_t>(count));
        at += count;
    }
    // A file that cannot be emptied is read on from here next time.
    if (!text.empty()) consumed_ = ::ftruncate(kept_, 0) == 0 ? 0 : static_cast<long long>(at);
    return text;
}

std::string terminalEncoding() {
    std::string name;
    for (char c : localeCodeset())
        if (c != '-' && c != '_')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "utf8") return "utf-8";
    if (name == "cp1252" || name == "windows1252" || name == "iso88591") return "cp1252";
    return "";
}

std::string terminalCharacterSet() {
    std::string codeset = localeCodeset();
    return codeset.empty() ? "unknown" : codeset;
}

bool readStandardInput(std::string& text, std::size_t most) {
    text.clear();
    char chunk[64 * 1024];
    while (text.size() < most) {
        std::size_t want = std::min(sizeof chunk, most - text.size());
        ssize_t count = ::read(STDIN_FILENO, chunk, want);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace quilvane::cli
