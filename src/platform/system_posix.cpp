// SPDX-License-Identifier: LGPL-2.1-or-later
// Time, environment and files on POSIX.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace quilvane::platform {

void sleepMilliseconds(int milliseconds) {
#ifdef QUILVANE_FUZZING
    // Fuzzer builds answer at once: the waits are for a real printer.
    milliseconds = 0;
#endif
    if (milliseconds <= 0) return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

LocalTime localTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
            parts.tm_hour, parts.tm_min, parts.tm_sec};
}

char pathSeparator() { return '/'; }

std::string temporaryDirectory() {
    for (const char* name : {"TEMP", "TMPDIR"}) {
        std::string value = environmentVariable(name);
        if (!value.empty()) return value;
    }
    return "/tmp";
}

std::FILE* createNewFile(const char* path) {
    // unlink removes a symbolic link itself; O_EXCL with O_NOFOLLOW then
    // refuses any name that reappeared in between, link or file.
    if (::unlink(path) != 0 && errno != ENOENT) return nullptr;
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) ::close(fd);
    return file;
}

int fileNumber(std::FILE* file) { return ::fileno(file); }

namespace {
// Writes the text as a Windows text-mode stream would: LF as CR LF.
void writeTranslated(std::FILE* file, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::fwrite(text.data() + start, 1, i - start, file);
        std::fputs("\r\n", file);
        start = i + 1;
    }
    std::fwrite(text.data() + start, 1, text.size() - start, file);
}
}  // namespace

bool appendTextRecord(const char* path, const std::string& prefix, const std::string& text) {
    std::FILE* file = std::fopen(path, "a+");
    if (!file) return false;
    writeTranslated(file, prefix);
    writeTranslated(file, text);
    std::fclose(file);
    return true;
}

}  // namespace quilvane::platform
