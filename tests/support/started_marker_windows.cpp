// SPDX-License-Identifier: LGPL-2.1-or-later
// Tells scripts/wine-run.sh that Wine did start this test program: as the
// program starts, before main, it makes the file that
// QUILVANE_STARTED_MARKER names. A launch that ends without the file never
// reached the program, and the script launches it once more.
#include <cstdio>
#include <cstdlib>

namespace {

struct StartedMarker {
    StartedMarker() {
        if (const char* path = std::getenv("QUILVANE_STARTED_MARKER")) {
            if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
        }
    }
};

const StartedMarker startedMarker;

}  // namespace
