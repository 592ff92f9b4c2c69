// SPDX-License-Identifier: LGPL-2.1-or-later
// NFC-e XML of any content through the DANFE NFC-e, full and summary.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_library.h"
#include "quilvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::fuzzing::openFuzzDevice();
    if (std::FILE* file = std::fopen("nfce.xml", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    VEK_ImprimeNFCe("nfce.xml", size > 0 && (data[0] & 1) ? 'S' : 'F');
    return 0;
}
