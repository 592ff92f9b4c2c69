// SPDX-License-Identifier: LGPL-2.1-or-later
// The shared object's load and unload steps.
#include "library/library_lifetime.h"

namespace {

// Nothing may escape into the loader, which would end the host process.
__attribute__((constructor)) void onLoad() {
    try {
        quilvane::libraryLoad();
    } catch (...) {
    }
}

__attribute__((destructor)) void onUnload() {
    try {
        quilvane::libraryUnload();
    } catch (...) {
    }
}

}  // namespace
