// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Windows). The DLL
// shares the C run-time library of the host, so its printf reaches the same
// descriptor 1.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "output.h"

namespace quilvane::cli {
namespace {

// A file in the user's temporary folder that the system deletes when the
// last descriptor on it closes; -1 when none can be made.
int temporaryFile() {
    char folder[MAX_PATH + 1];
    DWORD length = ::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return -1;
    char name[MAX_PATH + 1];
    if (::GetTempFileNameA(folder, "qvn", 0, name) == 0) return -1;
    // Appending: the library's writes land at the file's end however far
    // take() has emptied it.
    int file = _open(name, _O_RDWR | _O_BINARY | _O_APPEND | _O_TEMPORARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
    if (file < 0) ::DeleteFileA(name);
    return file;
}

}  // namespace

LibraryOutput::~LibraryOutput() {
    if (kept_ >= 0) _close(kept_);
}

std::FILE* LibraryOutput::start() {
    std::fflush(stdout);
    int results = _dup(_fileno(stdout));
    if (results < 0) return stdout;
    int file = temporaryFile();
    int target = file >= 0 ? file : _fileno(stderr);
    if (_dup2(target, _fileno(stdout)) != 0) {
        if (file >= 0) _close(file);
        _close(results);
        return stdout;
    }
    kept_ = file;
    std::FILE* stream = _fdopen(results, "w");
    return stream ? stream : stdout;
}

std::string LibraryOutput::take() {
    if (kept_ < 0) return "";
    std::fflush(stdout);
    std::string text;
    // The descriptor shares its position with descriptor 1; every write
    // there seeks to the end first, so reading may move it.
    if (_lseeki64(kept_, consumed_, SEEK_SET) < 0) return "";
    char chunk[4096];
    long long at = consumed_;
    int count = 0;
    while ((count = _read(kept_, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
        at += count;
    }
    // A file that cannot be emptied is read on from here next time.
    if (!text.empty()) consumed_ = _chsize(kept_, 0) == 0 ? 0 : at;
    return text;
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

std::string terminalCharacterSet() {
    return "code page " + std::to_string(::GetACP());
}

bool readStandardInput(std::string& text, std::size_t most) {
    _setmode(_fileno(stdin), _O_BINARY);
    text.clear();
    char buffer[64 * 1024];
    while (text.size() < most) {
        std::size_t want = std::min(sizeof buffer, most - text.size());
        std::size_t n = std::fread(buffer, 1, want, stdin);
        if (n == 0) break;
        text.append(buffer, n);
    }
    return !std::ferror(stdin);
}

}  // namespace quilvane::cli
