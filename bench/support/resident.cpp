// SPDX-License-Identifier: LGPL-2.1-or-later
#include "resident.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quilvane::bench {

long residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long size = 0, resident = 0;
    int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

long peakResidentBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) std::sscanf(line + 6, "%ld", &kib);
    std::fclose(status);
    return kib * 1024;
}

bool resetPeakResident() {
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear) return false;
    bool done = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && done;
}

}  // namespace quilvane::bench
