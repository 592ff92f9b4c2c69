// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/call_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "frame/printers.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

std::atomic<bool> gLogEnabled{false};
// One record at a time, from every thread: each is written whole, and in
// the order of its time.
std::mutex gLogMutex;

}  // namespace

bool logEnabled() {
    return gLogEnabled.load(std::memory_order_relaxed);
}

void setLogEnabled(bool enabled) {
    gLogEnabled.store(enabled, std::memory_order_relaxed);
}

std::string logFileName(int day, int month, int year) {
    char name[64];
    std::snprintf(name, sizeof name, "quilvane_%02d_%02d_%02d.log", day, month, year);
    return name;
}

void logWrite(const std::string& line) {
    if (!logEnabled()) return;
    // The records of a printer the host made name it after the time; the
    // default printer's stay as they always were.
    int printer = currentPrinterNumber();
    std::lock_guard<std::mutex> lock(gLogMutex);
    // One time value gives both the file name and the record's prefix.
    platform::LocalTime now = platform::localTimeNow();
    char prefix[64];
    int length = std::snprintf(prefix, sizeof prefix, "%02d/%02d/%04d %02d:%02d:%02d ", now.day,
                               now.month, now.year, now.hour, now.minute, now.second);
    if (printer != 0 && length > 0 && static_cast<std::size_t>(length) < sizeof prefix)
        std::snprintf(prefix + length, sizeof prefix - static_cast<std::size_t>(length),
                      "[Impressora %d] ", printer);
    platform::appendTextRecord(logFileName(now.day, now.month, now.year).c_str(), prefix, line);
}

int logReturn(const char* name, int result) {
    if (logEnabled())
        logWrite(std::string("Funcao: ") + name + ", Retorno: " + std::to_string(result) + "\n\r");
    return result;
}

}  // namespace quilvane
