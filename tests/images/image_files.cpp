// SPDX-License-Identifier: LGPL-2.1-or-later
#include "image_files.h"

#include <cstdint>

#if __has_include(<stb/stb_image_write.h>)
#define QUILVANE_HAVE_IMAGE_WRITER 1
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop
#endif

namespace quilvane::testing {
namespace {

void putBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void putLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void chunk(std::string& png, const char* type, const std::string& data) {
    putBig32(png, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    png += typed;
    putBig32(png, crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string storedZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        std::size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        bool last = at + length == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        putLittle(out, static_cast<std::uint32_t>(length), 2);
        putLittle(out, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string pngFile(int width, int height, int channels,
                    const std::vector<unsigned char>& samples) {
    static const char kColourType[] = {0, 0, 4, 2, 6};
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header += '\x08';
    header += kColourType[channels];
    header += std::string(3, '\0');
    chunk(png, "IHDR", header);
    std::string raw;
    std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(samples.data()) + y * rowBytes, rowBytes);
    }
    chunk(png, "IDAT", storedZlib(raw));
    chunk(png, "IEND", "");
    return png;
}

std::string pngWithTrailingData(int width, int height, std::size_t extra) {
    std::string png = pngFile(width, height, 1,
                              std::vector<unsigned char>(static_cast<std::size_t>(width) * height));
    // The IDAT chunk comes after the signature (8 bytes) and IHDR (25).
    std::string raw((static_cast<std::size_t>(width) + 1) * height + extra, '\0');
    std::string tail;
    chunk(tail, "IDAT", storedZlib(raw));
    chunk(tail, "IEND", "");
    return png.substr(0, 33) + tail;
}

std::string pgmFile(int width, int height, const std::vector<unsigned char>& grey) {
    std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    pgm.append(reinterpret_cast<const char*>(grey.data()), grey.size());
    return pgm;
}

std::string bmpFile(int width, int height, const std::vector<unsigned char>& rgb) {
    std::uint32_t rowBytes = (3u * width + 3u) / 4u * 4u;
    std::uint32_t pixelBytes = rowBytes * height;
    std::string bmp = "BM";
    putLittle(bmp, 54 + pixelBytes, 4);
    putLittle(bmp, 0, 4);
    putLittle(bmp, 54, 4);
    putLittle(bmp, 40, 4);
    putLittle(bmp, width, 4);
    putLittle(bmp, height, 4);
    putLittle(bmp, 1, 2);
    putLittle(bmp, 24, 2);
    putLittle(bmp, 0, 4);
    putLittle(bmp, pixelBytes, 4);
    putLittle(bmp, 2835, 4);
    putLittle(bmp, 2835, 4);
    putLittle(bmp, 0, 4);
    putLittle(bmp, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            row += static_cast<char>(pixel[2]);
            row += static_cast<char>(pixel[1]);
            row += static_cast<char>(pixel[0]);
        }
        row.resize(rowBytes, '\0');
        bmp += row;
    }
    return bmp;
}

std::string tgaFile(int width, int height, const std::vector<unsigned char>& grey) {
    std::string tga;
    tga += '\0';                  // no image ID
    tga += '\0';                  // no colour map
    tga += '\x03';                // uncompressed grey
    tga += std::string(5, '\0');  // colour map fields
    putLittle(tga, 0, 2);         // x origin
    putLittle(tga, 0, 2);         // y origin
    putLittle(tga, static_cast<std::uint32_t>(width), 2);
    putLittle(tga, static_cast<std::uint32_t>(height), 2);
    tga += '\x08';  // bits per pixel
    tga += '\x20';  // rows from the top
    tga.append(reinterpret_cast<const char*>(grey.data()), grey.size());
    return tga;
}

std::string jpegFile(int width, int height, int channels,
                     const std::vector<unsigned char>& samples) {
    std::string jpeg;
#ifdef QUILVANE_HAVE_IMAGE_WRITER
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    };
    stbi_write_jpg_to_func(append, &jpeg, width, height, channels, samples.data(), 90);
#else
    (void)width, (void)height, (void)channels, (void)samples;
#endif
    return jpeg;
}

}  // namespace quilvane::testing
