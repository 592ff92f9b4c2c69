// SPDX-License-Identifier: LGPL-2.1-or-later
// Files the image fuzzer found, kept as regression cases: each must decode
// to nothing or to a small image without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <string>

#include "images/raster_image.h"
#include "library_fixture.h"

namespace quilvane::testing {
namespace {

struct Found {
    const char* name;
    std::string bytes;
};

std::string fromBase64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        std::size_t d = digits.find(c);
        if (d == std::string::npos) continue;
        value = (value << 6 | static_cast<int>(d)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

class DecoderRegressionTest : public LibraryTest {};

TEST_F(DecoderRegressionTest, FuzzerFindsDecodeQuietly) {
    const Found found[] = {
        // A width that overflows the PNM header's number parser.
        {"pnm-width-overflow.pgm", "P5\n99999999999999999999 1\n255\n\x01"},
        // A PNG with an empty chunk the decoder copies into a null buffer.
        {"png-empty-chunk.png",
         fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAYAAAAECAAAAAANAAAAAAAAAElEQVR4nGNg0AioWHCCARsFYXh7"
                    "bHgACQlGAAAAAElFTkSuQmCC")},
    };
    RecordingDevice& device = openRecordingDevice();
    for (const Found& f : found) {
        directory_->write(f.name, f.bytes);
        RasterImage image;
        StdoutCapture out;
        image.loadFile(directory_->file(f.name).c_str());
        out.text();
        if (image.width > 0 && image.height > 0) {
            EXPECT_EQ(image.printPixels(image.pixels.get(), image.width, image.height), 0)
                << f.name;
        }
        EXPECT_LE(static_cast<long long>(image.width) * image.height, 1LL << 20) << f.name;
    }
    (void)device;
}

}  // namespace
}  // namespace quilvane::testing
