// SPDX-License-Identifier: LGPL-2.1-or-later
// A bound on what the image decoder may allocate while it decodes one file:
// a file's declared size is checked before decoding, but a compressed
// stream (a PNG's image data) can still inflate far past what that size
// needs. The decoder's allocations go through decoderAllocate and
// decoderReallocate.
#pragma once

#include <cstddef>

namespace quilvane {

// While one lives, every allocation the image decoder makes is refused
// (null, and the decoder gives up on the file) when it asks for more than
// `bytes`. Outside one, allocations are not bounded.
class DecoderBudget {
  public:
    explicit DecoderBudget(std::size_t bytes);
    ~DecoderBudget();
    DecoderBudget(const DecoderBudget&) = delete;
    DecoderBudget& operator=(const DecoderBudget&) = delete;

  private:
    std::size_t previous_;
};

void* decoderAllocate(std::size_t bytes);
void* decoderReallocate(void* block, std::size_t bytes);

}  // namespace quilvane
