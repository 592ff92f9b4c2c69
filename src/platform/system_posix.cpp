// SPDX-License-Identifier: LGPL-2.1-or-later
// Time, environment and files on POSIX.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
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

void writeDiagnostic(const char* format, std::va_list args) {
    int savedErrno = errno;
    // A write to a pipe without a reader raises SIGPIPE, whose default ends
    // the process: the host's, here. Block it in this thread for the write and
    // take back the one the write raised, if any, before the old mask returns;
    // one that was pending already is left for the host.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    bool pendingBefore = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    bool blocked = ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous) == 0;

    std::vfprintf(stdout, format, args);
    std::fflush(stdout);

    if (blocked) {
        sigemptyset(&pending);
        if (!pendingBefore && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            timespec noWait{0, 0};
            while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    errno = savedErrno;
}

LocalTime localTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
            parts.tm_hour, parts.tm_min,     parts.tm_sec};
}

char pathSeparator() {
    return '/';
}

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

std::FILE* createExclusiveFile(const char* path, bool userOnly) {
    int fd =
        ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, userOnly ? 0600 : 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

bool replaceableByFile(const char* path) {
    struct stat status;
    if (::lstat(path, &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

bool replaceFile(const char* from, const char* to) {
    return ::rename(from, to) == 0;
}

bool isPathSeparator(char c) {
    return c == '/';
}

std::FILE* openRegularFile(const char* path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
    // is then checked on what was opened, not on the name.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

FileKind fileKind(const char* path) {
    struct stat status {};
    if (!path || ::stat(path, &status) != 0) return FileKind::Missing;
    if (S_ISREG(status.st_mode)) return FileKind::Regular;
    if (S_ISDIR(status.st_mode)) return FileKind::Directory;
    if (S_ISFIFO(status.st_mode)) return FileKind::Pipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return FileKind::Device;
    return FileKind::Other;
}

int fileNumber(std::FILE* file) {
    return ::fileno(file);
}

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
