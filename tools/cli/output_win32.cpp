// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Windows). The DLL
// shares the C run-time library of the host, so its printf reaches the same
// descriptor 1.
#include <io.h>

#include <cstdio>

#include "output.h"

namespace quilvane::cli {

std::FILE* separateLibraryOutput() {
    std::fflush(stdout);
    int results = _dup(_fileno(stdout));
    if (results < 0) return stdout;
    if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) {
        _close(results);
        return stdout;
    }
    std::FILE* stream = _fdopen(results, "w");
    return stream ? stream : stdout;
}

}  // namespace quilvane::cli
