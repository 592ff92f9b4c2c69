// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/raster_image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "device/report.h"
#include "images/decoder_budget.h"
#include "images/grey_scaling.h"
#include "images/jpeg_tables.h"

namespace quilvane {
namespace {

// GS v 0 with mode 0: normal width and height.
constexpr unsigned char kRasterCommand[4] = {0x1D, 0x76, 0x30, 0x00};

// The printer takes rows and bytes per row as 16-bit numbers.
constexpr std::int64_t kLargestRasterSize = 0xFFFF;

std::int64_t roundUp32(std::int64_t value) {
    return (value + 31) / 32 * 32;
}

// A channel's value laid over white paper by its alpha, rounded to the
// nearest: a transparent pixel is the paper's white, whatever colour it
// keeps (a logo on a transparent background is no black rectangle), an
// opaque one its own value exactly.
unsigned overWhite(unsigned value, unsigned alpha) {
    return (value * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Grey bytes, one per pixel, from a decoded image of channels bytes per
// pixel; null for a channel count that holds no image.
std::unique_ptr<unsigned char[]> greyPixels(const unsigned char* decoded, std::size_t count,
                                            int channels) {
    if (channels < 1 || channels > 4) return nullptr;
    std::unique_ptr<unsigned char[]> grey(new (std::nothrow) unsigned char[count]);
    if (!grey) return nullptr;
    const std::size_t step = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = decoded + i * step;
        // Grey, then grey and alpha; colour: the plain mean of red, green and
        // blue, each first laid over white by the fourth channel, the alpha.
        unsigned value = 0;
        switch (channels) {
            case 1:
                value = pixel[0];
                break;
            case 2:
                value = overWhite(pixel[0], pixel[1]);
                break;
            case 3:
                value = (pixel[0] + pixel[1] + pixel[2]) / 3u;
                break;
            default:
                value = (overWhite(pixel[0], pixel[3]) + overWhite(pixel[1], pixel[3]) +
                         overWhite(pixel[2], pixel[3])) /
                        3;
                break;
        }
        grey[i] = static_cast<unsigned char>(value);
    }
    return grey;
}

// The decoder reads the file through these: the same reads as its own
// file functions, watching for a read that wanted bytes past the end. The
// decoder reads in two ways: refills of its look-ahead buffer (the first
// read of all is one), where an empty read means it wanted a byte past the
// end, and reads straight into the image, where any short read does.
struct FileReader {
    std::FILE* file;
    const char* lookAhead = nullptr;
    unsigned char first[2] = {0, 0};
    bool pastEnd = false;

    // PNM (P5, P6), BMP, Radiance HDR ("#?") and TGA (the only format whose
    // second byte, the colour map type, is 0 or 1) are decoded whatever is
    // missing, with zeros or with memory never written; PNG and JPEG refuse
    // a short file themselves, and GIF, PSD and PIC keep their white or
    // transparent background where data is missing.
    bool endChecked() const {
        return (first[0] == 'P' && (first[1] == '5' || first[1] == '6')) ||
               (first[0] == 'B' && first[1] == 'M') || (first[0] == '#' && first[1] == '?') ||
               first[1] <= 1;
    }
};

int readBytes(void* user, char* data, int size) {
    FileReader& reader = *static_cast<FileReader*>(user);
    const std::size_t wanted = size > 0 ? static_cast<std::size_t>(size) : 0;
    const std::size_t got = wanted ? std::fread(data, 1, wanted, reader.file) : 0;
    if (!reader.lookAhead) {
        reader.lookAhead = data;
        if (got >= 2) std::memcpy(reader.first, data, 2);
    }
    if (data == reader.lookAhead ? got == 0 : got < wanted) {
        reader.pastEnd = true;
        // The HDR decoder's run-length loop never ends on the zeros it reads
        // past the end; bytes of FF make every step either advance or fail,
        // so it finishes (and the file is refused) in at most one step a
        // pixel.
        if (reader.first[0] == '#' && reader.first[1] == '?') {
            std::memset(data + got, 0xFF, wanted - got);
            return size;
        }
    }
    return static_cast<int>(got);
}

void skipFile(void* user, int count) {
    std::FILE* file = static_cast<FileReader*>(user)->file;
    std::fseek(file, count, SEEK_CUR);
    // Reading a byte sets or clears the end-of-file flag the decoder asks for.
    int c = std::fgetc(file);
    if (c != EOF) std::ungetc(c, file);
}

int atEndOfFile(void* user) {
    std::FILE* file = static_cast<FileReader*>(user)->file;
    return std::feof(file) || std::ferror(file);
}

const stbi_io_callbacks kFileCallbacks = {readBytes, skipFile, atEndOfFile};

// The most one allocation of the decoder may take for an image of the
// declared size (at most kMostPixels). Its largest buffer for a real image
// is a Radiance HDR file's (three floats, 12 bytes a pixel; 16-bit RGBA PNG
// rows take 8 and a byte a row), JPEG pads each side, at most 65,535
// pixels, by up to 32 pixels, and 1 MiB covers the fixed tables. A PNG
// whose data inflates past this is refused. At most about 250 MB.
std::size_t decodingBudget(long long width, long long height) {
    const long long padding = 32 * (std::min(width, 65535LL) + std::min(height, 65535LL)) + 1024;
    return static_cast<std::size_t>(12 * (width * height + padding) + (1 << 20));
}

}  // namespace

void RasterImage::loadFile(const char* path) {
    pixels.reset();
    width = 0;
    height = 0;
    std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (stream) {
        int x = 0, y = 0, channels = 0;
        unsigned char* decoded = nullptr;
        // The size the file declares comes first: a picture past the limit
        // is refused before the decoder allocates anything for it. (For a
        // BMP stored from the top down the decoder states a negative height.)
        // Even reading a JPEG's size builds its Huffman tables.
        const bool declared =
            jpegHuffmanTablesSound(stream) && stbi_info_from_file(stream, &x, &y, &channels);
        const long long declaredWidth = std::llabs(x), declaredHeight = std::llabs(y);
        if (declared && declaredWidth * declaredHeight <= kMostPixels) {
            FileReader reader{stream};
            DecoderBudget budget(decodingBudget(declaredWidth, declaredHeight));
            decoded = stbi_load_from_callbacks(&kFileCallbacks, &reader, &x, &y, &channels, 0);
            // These decoders fill what the file lacks with zeros or leave it
            // unset; a file whose pixel data stops short is refused.
            if (decoded && reader.pastEnd && reader.endChecked()) {
                stbi_image_free(decoded);
                decoded = nullptr;
            }
        }
        std::fclose(stream);
        if (decoded && x > 0 && y > 0 && static_cast<std::int64_t>(x) * y <= kMostPixels) {
            pixels = greyPixels(decoded, static_cast<std::size_t>(x) * static_cast<std::size_t>(y),
                                channels);
            if (pixels) {
                width = x;
                height = y;
            }
        }
        stbi_image_free(decoded);
    }
    report("Largura: %d\n", width);
    report("Altura: %d\n", height);
}

void RasterImage::packBand(const unsigned char* band, int width, int rows, unsigned char* bits,
                           int& packedWidth, int& packedRows) {
    packedWidth = static_cast<int>(roundUp32(width));
    packedRows = static_cast<int>(roundUp32(rows));
    const std::size_t rowBytes = static_cast<std::size_t>(packedWidth) / 8;
    // White everywhere first: the columns right of the image and the rows
    // below it stay clear.
    std::memset(bits, 0, rowBytes * static_cast<std::size_t>(packedRows));
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = band + static_cast<std::size_t>(r) * width;
        unsigned char* out = bits + static_cast<std::size_t>(r) * rowBytes;
        for (int c = 0; c < width; ++c) {
            if (row[c] < 0x80) out[c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
        }
    }
}

int RasterImage::sendBand(const unsigned char* bits, int packedWidth, int packedRows) {
    const int rowBytes = packedWidth / 8;
    const unsigned char size[4] = {
        static_cast<unsigned char>(rowBytes & 0xFF), static_cast<unsigned char>(rowBytes >> 8),
        static_cast<unsigned char>(packedRows & 0xFF), static_cast<unsigned char>(packedRows >> 8)};
    const std::size_t dataBytes =
        static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(packedRows);
    sink_->write(kRasterCommand, sizeof kRasterCommand);
    sink_->write(size, sizeof size);
    return sink_->write(bits, dataBytes) ? 0 : 1;
}

int RasterImage::printPixels(const unsigned char* grey, int imageWidth, int imageHeight) {
    if (!grey) return 0;
    if (imageWidth <= 0 || imageHeight <= 0 || maxWidth < 1 || bandRows < 1) return 1;
    if (static_cast<std::uint64_t>(imageWidth) * static_cast<std::uint64_t>(imageHeight) > SIZE_MAX)
        return 1;

    // A picture wider than the paper is shrunk to fit it whole rather than
    // cut at the right margin. Its averaged grey is dithered: a plain
    // threshold would turn fine lines and pre-dithered logos, averaged to
    // mid greys, all white or all black. A picture that fits keeps the plain
    // threshold.
    std::unique_ptr<unsigned char[]> scaled;
    if (imageWidth > maxWidth) {
        scaled = scaleDown(grey, imageWidth, imageHeight, maxWidth);
        if (!scaled) return 1;
        imageHeight = scaledHeight(imageWidth, imageHeight, maxWidth);
        imageWidth = maxWidth;
        if (!ditherToDots(scaled.get(), imageWidth, imageHeight)) return 1;
        grey = scaled.get();
    }

    // One buffer, sized for the largest band, serves every band.
    const std::int64_t rowBytes = roundUp32(imageWidth) / 8;
    const std::int64_t bufferRows = roundUp32(std::min(imageHeight, bandRows));
    if (rowBytes > kLargestRasterSize || bufferRows > kLargestRasterSize ||
        rowBytes * bufferRows > INT_MAX)
        return 1;
    std::unique_ptr<unsigned char[]> bits(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(rowBytes * bufferRows)]);
    if (!bits) return 1;

    const int bands = imageHeight / bandRows + (imageHeight % bandRows ? 1 : 0);
    int result = 0;
    for (int band = 0; band < bands; ++band) {
        const int rows = band == bands - 1 ? imageHeight - bandRows * band : bandRows;
        const unsigned char* first = grey + static_cast<std::size_t>(band) *
                                                static_cast<std::size_t>(bandRows) *
                                                static_cast<std::size_t>(imageWidth);
        int packedWidth = 0, packedRows = 0;
        packBand(first, imageWidth, rows, bits.get(), packedWidth, packedRows);
        result = sendBand(bits.get(), packedWidth, packedRows);
        if (result == 1) break;
    }
    return result;
}

}  // namespace quilvane
