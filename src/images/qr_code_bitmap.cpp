// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/qr_code_bitmap.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "device/report.h"

namespace quilvane {
namespace {

constexpr int kPixelsPerModule = 5;
constexpr std::uint32_t kHeadersSize = 14 + 40;

void put16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

struct SymbolRelease {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

// Writes all of the file; false when a byte could not be stored.
bool writeFile(const char* path, const unsigned char* headers, const unsigned char* pixels,
               std::size_t pixelBytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool written = std::fwrite(headers, 1, kHeadersSize, out) == kHeadersSize &&
                   std::fwrite(pixels, 1, pixelBytes, out) == pixelBytes;
    // A full disk may only show when the buffered bytes are flushed.
    if (std::fclose(out) != 0) written = false;
    // Half a bitmap is worse than none: a reader would take it for the code.
    if (!written) std::remove(path);
    return written;
}

}  // namespace

int writeQrCodeBitmap(const char* text, const char* path) {
    // Case-sensitive: the text is encoded as it is. The case-insensitive mode
    // turns a to z into capitals, which breaks any content where case
    // matters, such as the Base64 signature of the receipt's QR code.
    std::unique_ptr<QRcode, SymbolRelease> symbol(
        text ? QRcode_encodeString(text, 0, QR_ECLEVEL_L, QR_MODE_8, 1) : nullptr);
    if (!symbol) {
        report("NULL returned");
        return -1;
    }
    const std::uint32_t modules = static_cast<std::uint32_t>(symbol->width);
    const std::uint32_t side = modules * kPixelsPerModule;
    // Rows of 3 bytes per pixel, padded to a multiple of 4.
    const std::uint32_t rowBytes = (3 * side + 3) / 4 * 4;
    const std::size_t pixelBytes = static_cast<std::size_t>(rowBytes) * side;
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[pixelBytes]);
    if (!pixels) {
        report("Out of memory");
        return -1;
    }
    for (std::size_t i = 0; i < pixelBytes; ++i) pixels[i] = 0xFF;

    unsigned char headers[kHeadersSize] = {'B', 'M'};
    put32(headers + 2, kHeadersSize + static_cast<std::uint32_t>(pixelBytes));
    put32(headers + 10, kHeadersSize);
    put32(headers + 14, 40);
    put32(headers + 18, side);
    // A negative height: the rows are stored from the top down.
    put32(headers + 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(side)));
    put16(headers + 26, 1);
    put16(headers + 28, 24);

    for (std::uint32_t y = 0; y < modules; ++y) {
        for (std::uint32_t x = 0; x < modules; ++x) {
            if (!(symbol->data[y * modules + x] & 1)) continue;
            for (std::uint32_t row = y * kPixelsPerModule; row < (y + 1) * kPixelsPerModule;
                 ++row) {
                unsigned char* at = pixels.get() + static_cast<std::size_t>(row) * rowBytes +
                                    3 * kPixelsPerModule * x;
                for (int i = 0; i < 3 * kPixelsPerModule; ++i) at[i] = 0x00;
            }
        }
    }

    if (!path || !writeFile(path, headers, pixels.get(), pixelBytes)) {
        report("Unable to open file");
        return -1;
    }
    return 0;
}

}  // namespace quilvane
