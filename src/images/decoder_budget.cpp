// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/decoder_budget.h"

#include <cstdint>
#include <cstdlib>

namespace quilvane {
namespace {

// Process-wide, as the rest of the library's state: the host makes its calls
// one at a time. (A thread_local here would be dynamic TLS in a library that
// hosts load with dlopen, which LeakSanitizer's scan of a host trips over.)
std::size_t gMostBytes = SIZE_MAX;

}  // namespace

DecoderBudget::DecoderBudget(std::size_t bytes) : previous_(gMostBytes) {
    gMostBytes = bytes;
}

DecoderBudget::~DecoderBudget() {
    gMostBytes = previous_;
}

void* decoderAllocate(std::size_t bytes) {
    return bytes > gMostBytes ? nullptr : std::malloc(bytes);
}

void* decoderReallocate(void* block, std::size_t bytes) {
    // A refused growth leaves the block as it was; the decoder frees it.
    return bytes > gMostBytes ? nullptr : std::realloc(block, bytes);
}

}  // namespace quilvane
