// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/call_log.h"

#include <cstdio>

#include "frame/library_state.h"
#include "platform/platform.h"

namespace quilvane {

std::string logFileName(int day, int month, int year) {
    char name[64];
    std::snprintf(name, sizeof name, "quilvane_%02d_%02d_%02d.log", day, month, year);
    return name;
}

void logWrite(const std::string& line) {
    if (!libraryState().logEnabled) return;
    // One time value gives both the file name and the record's prefix.
    platform::LocalTime now = platform::localTimeNow();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02d/%02d/%04d %02d:%02d:%02d ", now.day, now.month,
                  now.year, now.hour, now.minute, now.second);
    platform::appendTextRecord(logFileName(now.day, now.month, now.year).c_str(), prefix, line);
}

int logReturn(const char* name, int result) {
    if (libraryState().logEnabled)
        logWrite(std::string("Funcao: ") + name + ", Retorno: " + std::to_string(result) + "\n\r");
    return result;
}

}  // namespace quilvane
