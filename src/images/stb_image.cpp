// SPDX-License-Identifier: LGPL-2.1-or-later
// The image decoder's implementation, compiled once for the library. Its
// functions keep the library's hidden visibility: hosts see none of them.
// Its allocations go through the decoder budget (images/decoder_budget.h).
#include <cstdlib>

#include "images/decoder_budget.h"

#define STBI_MALLOC(size) quilvane::decoderAllocate(size)
#define STBI_REALLOC(block, size) quilvane::decoderReallocate(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
