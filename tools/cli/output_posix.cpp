// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard output kept apart from the library's messages (Linux).
#include <fcntl.h>
#include <unistd.h>

#include "output.h"

namespace quilvane::cli {

std::FILE* separateLibraryOutput() {
    std::fflush(stdout);
    int results = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (results < 0) return stdout;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(results);
        return stdout;
    }
    std::FILE* stream = ::fdopen(results, "w");
    return stream ? stream : stdout;
}

}  // namespace quilvane::cli
