// SPDX-License-Identifier: LGPL-2.1-or-later
// Thread slots as TLS indexes. TlsAlloc and TlsFree are safe under the
// loader lock, where the DLL's load and unload steps run; TlsFree clears the
// index in every thread, so an index given out again starts null.
#include <windows.h>

#include "platform/platform.h"

namespace quilvane::platform {

ThreadSlot threadSlotCreate() {
    DWORD index = ::TlsAlloc();
    return index == TLS_OUT_OF_INDEXES ? kNoThreadSlot : static_cast<ThreadSlot>(index);
}

void threadSlotDelete(ThreadSlot slot) {
    ::TlsFree(static_cast<DWORD>(slot));
}

void* threadSlotValue(ThreadSlot slot) {
    return ::TlsGetValue(static_cast<DWORD>(slot));
}

void threadSlotSetValue(ThreadSlot slot, void* value) {
    ::TlsSetValue(static_cast<DWORD>(slot), value);
}

}  // namespace quilvane::platform
