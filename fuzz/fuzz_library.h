// SPDX-License-Identifier: LGPL-2.1-or-later
// The library loaded once per fuzzer process, in a directory of its own so
// that no config.ini or log of the caller's is read or written. The
// directory becomes current, so corpus paths must be absolute.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/library_state.h"
#include "fuzz_device.h"
#include "library/library_lifetime.h"

namespace quilvane::fuzzing {

inline void loadLibraryOnce() {
    static bool loaded = [] {
        static char pattern[] = "/tmp/quilvane-fuzz-XXXXXX";
        if (const char* dir = ::mkdtemp(pattern)) {
            if (::chdir(dir) != 0) std::abort();
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(pattern, ignored);
            });
        }
        // The receipt and the image decoder report on standard output; the
        // fuzzer's own output goes to standard error.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        libraryLoad();
        return true;
    }();
    (void)loaded;
}

// A fresh fuzz device, current, with the port gate open.
inline FuzzDevice& openFuzzDevice() {
    loadLibraryOnce();
    auto device = std::make_unique<FuzzDevice>();
    FuzzDevice& fuzz = *device;
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    return fuzz;
}

}  // namespace quilvane::fuzzing
