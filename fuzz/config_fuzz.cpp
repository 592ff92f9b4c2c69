// SPDX-License-Identifier: LGPL-2.1-or-later
// config.ini of any content.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "frame/call_log.h"
#include "frame/configuration.h"
#include "fuzz_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::fuzzing::loadLibraryOnce();
    if (std::FILE* file = std::fopen("config.ini", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    quilvane::readConfiguration();
    // Logging stays off, so runs write no log files.
    quilvane::setLogEnabled(false);
    return 0;
}
