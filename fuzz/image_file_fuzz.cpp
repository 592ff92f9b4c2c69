// SPDX-License-Identifier: LGPL-2.1-or-later
// Image files of any content, decoded and printed to the fuzz device and
// appended to a file, as the receipt does.
#include <stb/stb_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_library.h"
#include "images/jpeg_tables.h"
#include "images/raster_image.h"

namespace {
// Decoding and banding a picture of millions of pixels takes most of a
// second under the sanitizers; such sizes are the fault-matrix tests' job,
// and the fuzzer spends its time on the decoders' and the packer's paths.
constexpr long long kMostPixels = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::fuzzing::openFuzzDevice();
    if (std::FILE* file = std::fopen("image.bin", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // The size is read as the library reads it: a JPEG's tables checked
    // first, since reading its size builds them.
    int x = 0, y = 0, channels = 0;
    bool tooLarge = false;
    if (std::FILE* file = std::fopen("image.bin", "rb")) {
        tooLarge = quilvane::jpegHuffmanTablesSound(file) &&
                   stbi_info_from_file(file, &x, &y, &channels) &&
                   std::llabs(static_cast<long long>(x)) * std::llabs(static_cast<long long>(y)) >
                       kMostPixels;
        std::fclose(file);
    }
    if (tooLarge) return 0;
    quilvane::RasterImage printed;
    printed.loadFile("image.bin");
    if (printed.width > 0 && printed.height > 0)
        printed.printPixels(printed.pixels.get(), printed.width, printed.height);

    if (std::FILE* out = std::fopen("bands.bin", "wb")) {
        quilvane::FileSink sink(out);
        quilvane::RasterImage appended(sink);
        appended.loadFile("image.bin");
        if (appended.width > 0 && appended.height > 0)
            appended.printPixels(appended.pixels.get(), appended.width, appended.height);
        std::fclose(out);
    }
    return 0;
}
