// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/library_state.h"

namespace quilvane {

namespace {
// Made at load and destroyed at unload, explicitly: its life must not depend
// on the order in which the run time destroys statics, and a host that
// loads and unloads the library many times must not leak it.
LibraryState* gState = nullptr;
}  // namespace

LibraryState& libraryState() {
    if (!gState) gState = new LibraryState();
    return *gState;
}

void destroyLibraryState() {
    delete gState;
    gState = nullptr;
}

}  // namespace quilvane
