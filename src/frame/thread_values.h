// SPDX-License-Identifier: LGPL-2.1-or-later
// The values each thread keeps for itself: which printer it chose, how deep
// in exported calls it is, which printer its call holds, the image decoder's
// bound. Each lives in a thread slot of its own (see platform.h), so a thread
// that ends leaves nothing behind.
#pragma once

#include <cstdint>

namespace quilvane {

enum class ThreadValue {
    ChosenPrinter,  // the number the thread selected, 0 for the default printer
    CallDepth,      // exported calls running on the thread, nested ones included
    HeldPrinter,    // the Printer* the thread's call acts on, null outside one
    DecoderBudget,  // the decoder's bound in bytes, stored inverted (0: none)
    Count,
};

// The calling thread's value, 0 until it sets one.
std::uintptr_t threadValue(ThreadValue which);
void setThreadValue(ThreadValue which, std::uintptr_t value);

// Frees the slots at unload; the next use makes them again, with every
// thread's values back at 0.
void destroyThreadValues();

}  // namespace quilvane
