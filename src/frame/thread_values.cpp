// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/thread_values.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#include "platform/platform.h"

namespace quilvane {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(ThreadValue::Count);

// Made at the first use after load, freed at unload. A std::mutex needs no
// destruction, so it is there in the unload steps whatever order the run
// time destroys statics in.
std::mutex gSlotsMutex;
std::atomic<bool> gSlotsMade{false};
platform::ThreadSlot gSlots[kCount];
// Where a value lives when the system had no slot left for it: shared by
// all threads, as every value was before the library served several.
std::atomic<std::uintptr_t> gShared[kCount];

platform::ThreadSlot slotOf(ThreadValue which) {
    if (!gSlotsMade.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(gSlotsMutex);
        if (!gSlotsMade.load(std::memory_order_relaxed)) {
            for (platform::ThreadSlot& slot : gSlots) slot = platform::threadSlotCreate();
            gSlotsMade.store(true, std::memory_order_release);
        }
    }
    return gSlots[static_cast<std::size_t>(which)];
}

}  // namespace

std::uintptr_t threadValue(ThreadValue which) {
    platform::ThreadSlot slot = slotOf(which);
    if (slot == platform::kNoThreadSlot) return gShared[static_cast<std::size_t>(which)].load();
    return reinterpret_cast<std::uintptr_t>(platform::threadSlotValue(slot));
}

void setThreadValue(ThreadValue which, std::uintptr_t value) {
    platform::ThreadSlot slot = slotOf(which);
    if (slot == platform::kNoThreadSlot) {
        gShared[static_cast<std::size_t>(which)].store(value);
        return;
    }
    platform::threadSlotSetValue(slot, reinterpret_cast<void*>(value));
}

void destroyThreadValues() {
    std::lock_guard<std::mutex> lock(gSlotsMutex);
    if (!gSlotsMade.load(std::memory_order_relaxed)) return;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (gSlots[i] != platform::kNoThreadSlot) platform::threadSlotDelete(gSlots[i]);
        gShared[i].store(0);
    }
    gSlotsMade.store(false, std::memory_order_release);
}

}  // namespace quilvane
