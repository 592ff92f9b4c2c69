// SPDX-License-Identifier: LGPL-2.1-or-later
// The DLL's load and unload steps. The run time constructs this object when
// the DLL is attached to the process, before any export can be called, and
// destroys it when the DLL is detached. Both run under the loader lock, so
// they do only what is safe there: memory, one read of config.ini through
// the C run time, and at unload the closing of a serial handle or of a
// non-blocking socket; nothing loads a library, starts or waits for a thread.
#include "library/library_lifetime.h"

namespace {

struct LibraryLifetime {
    LibraryLifetime() noexcept {
        try {
            quilvane::libraryLoad();
        } catch (...) {
        }
    }
    ~LibraryLifetime() {
        try {
            quilvane::libraryUnload();
        } catch (...) {
        }
    }
};

LibraryLifetime gLifetime;

}  // namespace
