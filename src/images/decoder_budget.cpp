// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/decoder_budget.h"

#include <cstdint>
#include <cstdlib>

#include "frame/thread_values.h"

namespace quilvane {
namespace {

// The calling thread's bound: each thread decodes its own images, for its
// own printer. Kept inverted, so that a thread that set none reads SIZE_MAX.
std::size_t mostBytes() {
    return ~static_cast<std::size_t>(threadValue(ThreadValue::DecoderBudget));
}

void setMostBytes(std::size_t bytes) {
    setThreadValue(ThreadValue::DecoderBudget, ~static_cast<std::uintptr_t>(bytes));
}

}  // namespace

DecoderBudget::DecoderBudget(std::size_t bytes) : previous_(mostBytes()) {
    setMostBytes(bytes);
}

DecoderBudget::~DecoderBudget() {
    setMostBytes(previous_);
}

void* decoderAllocate(std::size_t bytes) {
    return bytes > mostBytes() ? nullptr : std::malloc(bytes);
}

void* decoderReallocate(void* block, std::size_t bytes) {
    // A refused growth leaves the block as it was; the decoder frees it.
    return bytes > mostBytes() ? nullptr : std::realloc(block, bytes);
}

}  // namespace quilvane
