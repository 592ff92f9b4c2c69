// SPDX-License-Identifier: LGPL-2.1-or-later
// Tagged text of any bytes, cut at its first zero as a host's text would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_library.h"
#include "quilvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::fuzzing::openFuzzDevice();
    std::string text(reinterpret_cast<const char*>(data), size);
    VEK_ImprimeTextoTag(text.c_str());
    return 0;
}
