// Time, environment and files on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace quilvane::platform {

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

LocalTime localTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The run time's local time, kept per thread by msvcrt.
    if (const std::tm* local = std::localtime(&now)) parts = *local;
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
            parts.tm_hour, parts.tm_min, parts.tm_sec};
}

char pathSeparator() { return '\\'; }

bool appendTextRecord(const char* path, const std::string& prefix, const std::string& text) {
    // Text mode: the run time writes every LF as CR LF.
    std::FILE* file = std::fopen(path, "a+");
    if (!file) return false;
    std::fwrite(prefix.data(), 1, prefix.size(), file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

}  // namespace quilvane::platform
