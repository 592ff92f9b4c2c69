// SPDX-License-Identifier: LGPL-2.1-or-later
// CF-e XML of any content through the sale (full and summary) and the
// cancellation receipt jobs, with the receipt's files in the fuzzer's own
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_library.h"
#include "quilvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool prepared = [] {
        quilvane::fuzzing::loadLibraryOnce();
        ::setenv("TEMP", ".", 1);
        return true;
    }();
    (void)prepared;
    quilvane::fuzzing::openFuzzDevice();
    if (std::FILE* file = std::fopen("cfe.xml", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    int kind = size > 0 && (data[0] & 1) ? 'S' : 'F';
    VEK_ImprimeSAT("cfe.xml", kind);
    VEK_ImprimeSAT_Cancelamento("cfe.xml", "", size > 1 && (data[1] & 1) ? "1" : "0");
    return 0;
}
