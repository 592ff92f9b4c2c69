// SPDX-License-Identifier: LGPL-2.1-or-later
// Thread slots as pthread keys without destructors.
#include <pthread.h>

#include "platform/platform.h"

namespace quilvane::platform {

static_assert(sizeof(pthread_key_t) <= sizeof(ThreadSlot), "a key fits in a slot");

ThreadSlot threadSlotCreate() {
    pthread_key_t key;
    if (::pthread_key_create(&key, nullptr) != 0) return kNoThreadSlot;
    return static_cast<ThreadSlot>(key);
}

void threadSlotDelete(ThreadSlot slot) {
    ::pthread_key_delete(static_cast<pthread_key_t>(slot));
}

void* threadSlotValue(ThreadSlot slot) {
    return ::pthread_getspecific(static_cast<pthread_key_t>(slot));
}

void threadSlotSetValue(ThreadSlot slot, void* value) {
    ::pthread_setspecific(static_cast<pthread_key_t>(slot), value);
}

}  // namespace quilvane::platform
