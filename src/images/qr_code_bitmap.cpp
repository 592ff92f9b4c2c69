// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/qr_code_bitmap.h"

#include <qrencode.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "frame/report.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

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

// The folder part of path, with its final separator; empty for a bare name.
std::string folderOf(const std::string& path) {
    for (std::string::size_type end = path.size(); end > 0; --end) {
        if (platform::isPathSeparator(path[end - 1])) return path.substr(0, end);
    }
    return std::string();
}

// A file name no one else will pick: the bitmap is written under it before
// it takes the place of the path. Its number is not guessable, so no link
// can be waiting there for it.
std::string workingName() {
    static std::atomic<std::uint64_t> count{0};
    std::uint64_t number =
        ++count ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        number ^= static_cast<std::uint64_t>(device()) << 32 ^ device();
    } catch (...) {
        // No source of chance: the count and the clock must do.
    }
    char name[40];
    std::snprintf(name, sizeof name, ".qr%016llx.tmp", static_cast<unsigned long long>(number));
    return name;
}

// A new file at the working name, open for writing; null when it cannot be
// made or the name is taken.
std::FILE* createWorkingFile(const std::string& name, bool userOnly) {
    return platform::createExclusiveFile(name.c_str(), userOnly);
}

// Puts the whole file written at from in the place of to, in one step.
bool moveOver(const std::string& from, const std::string& to) {
    return platform::replaceableByFile(to.c_str()) &&
           platform::replaceFile(from.c_str(), to.c_str());
}

}  // namespace

bool saveQrCodeImage(const QrCodeImage& image, const char* path, bool userOnly) {
    if (!path || !*path || !platform::replaceableByFile(path)) return false;
    const std::string folder = folderOf(path);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string working = folder + workingName();
        errno = 0;
        std::FILE* out = createWorkingFile(working, userOnly);
        if (!out) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool written = writeQrCodeImage(image, out);
        // A full disk may only show when the buffered bytes are flushed.
        if (std::fclose(out) != 0) written = false;
        if (written && moveOver(working, path)) return true;
        // Half a bitmap is worse than none: a reader would take it for the
        // code. Only the file this call made is removed.
        std::remove(working.c_str());
        return false;
    }
    return false;
}

int qrCodeModules(const char* data, int length, int level) {
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    if (!data || length <= 0 || level < 0 || level > 3) return 0;
    std::unique_ptr<QRcode, SymbolRelease> symbol(
        QRcode_encodeData(length, reinterpret_cast<const unsigned char*>(data), 0, kLevels[level]));
    return symbol && symbol->width > 0 ? symbol->width : 0;
}

QrCodeOutcome drawQrCode(const char* text, const QrCodeLayout& layout, QrCodeImage& image) {
    image = QrCodeImage();
    // Case-sensitive: the text is encoded as it is. The case-insensitive mode
    // turns a to z into capitals, which breaks any content where case
    // matters, such as the Base64 signature of the receipt's QR code.
    const QRecLevel level =
        layout.level == QrCodeLayout::Level::Medium ? QR_ECLEVEL_M : QR_ECLEVEL_L;
    std::unique_ptr<QRcode, SymbolRelease> symbol(
        text ? QRcode_encodeString(text, 0, level, QR_MODE_8, 1) : nullptr);
    if (!symbol || symbol->width <= 0) return QrCodeOutcome::NotEncoded;
    const int modules = symbol->width;
    int scale = std::max(layout.moduleDots, 1);
    if (layout.smallestDots > 0)
        scale = std::max(scale, (layout.smallestDots + modules - 1) / modules);
    if (layout.widestDots > 0) {
        while (scale > 1 && modules * scale > layout.widestDots) --scale;
        if (modules * scale > layout.widestDots) return QrCodeOutcome::TooWide;
    }
    const int side = modules * scale;
    try {
        image.grey.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0xFF);
    } catch (const std::bad_alloc&) {
        image = QrCodeImage();
        return QrCodeOutcome::OutOfMemory;
    }
    image.side = side;
    for (int y = 0; y < side; ++y) {
        unsigned char* row = image.grey.data() + static_cast<std::size_t>(y) * side;
        const unsigned char* moduleRow = symbol->data + (y / scale) * modules;
        for (int x = 0; x < side; ++x) {
            // libqrencode: the lowest bit of a module's byte is black.
            if (moduleRow[x / scale] & 1) row[x] = 0x00;
        }
    }
    return QrCodeOutcome::Made;
}

bool makeQrCodeImage(const char* text, QrCodeImage& image, int widestDots) {
    QrCodeLayout layout;
    layout.widestDots = widestDots;
    switch (drawQrCode(text, layout, image)) {
        case QrCodeOutcome::Made:
            return true;
        case QrCodeOutcome::OutOfMemory:
            report("Out of memory");
            return false;
        case QrCodeOutcome::NotEncoded:
        case QrCodeOutcome::TooWide:
            break;
    }
    report("NULL returned");
    return false;
}

bool writeQrCodeImage(const QrCodeImage& image, std::FILE* stream) {
    if (!stream || image.side <= 0) return false;
    const std::uint32_t side = static_cast<std::uint32_t>(image.side);
    // Rows of 3 bytes per pixel, padded to a multiple of 4 with white.
    const std::uint32_t rowBytes = (3 * side + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * side;

    unsigned char headers[kHeadersSize] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    put32(headers + 2, kHeadersSize + pixelBytes);
    put32(headers + 10, kHeadersSize);
    put32(headers + 14, 40);
    put32(headers + 18, side);
    // A negative height: the rows are stored from the top down.
    put32(headers + 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(side)));
    put16(headers + 26, 1);
    put16(headers + 28, 24);
    bool written = std::fwrite(headers, 1, sizeof headers, stream) == sizeof headers;

    std::vector<unsigned char> row(rowBytes, 0xFF);
    for (std::uint32_t y = 0; y < side && written; ++y) {
        const unsigned char* grey = image.grey.data() + static_cast<std::size_t>(y) * side;
        for (std::uint32_t x = 0; x < side; ++x) {
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey[x];
        }
        written = std::fwrite(row.data(), 1, row.size(), stream) == row.size();
    }
    return written && std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

int writeQrCodeBitmap(const char* text, const char* path) {
    QrCodeImage image;
    if (!makeQrCodeImage(text, image)) return -1;
    if (!saveQrCodeImage(image, path, false)) {
        report("Unable to open file");
        return -1;
    }
    return 0;
}

}  // namespace quilvane
