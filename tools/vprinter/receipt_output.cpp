// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt_output.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quilvane::vprinter {

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Paper& paper) {
    std::vector<std::uint8_t> out;
    int width = paper.width + 2 * kPaperSideMargin;
    int height = paper.height + 2 * kPaperEndMargin;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // Written a row at a time: the image is never held whole, only the
    // compressed file.
    std::vector<png_byte> row(static_cast<std::size_t>(width), 255);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // 203 dots per inch.
    png_set_pHYs(png, info, 7992, 7992, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        int py = y - kPaperEndMargin;
        bool onPaper = py >= 0 && py < paper.height;
        const std::uint8_t* bits =
            onPaper ? paper.bits.data() + std::size_t(py) * std::size_t(paper.stride()) : nullptr;
        for (int x = 0; x < paper.width; ++x)
            row[std::size_t(x + kPaperSideMargin)] =
                onPaper && ((bits[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string eventLog(const Receipt& receipt) {
    std::string out;
    for (const Event& event : receipt.events) out += event.json() + "\n";
    return out;
}

ReceiptFiles receiptFiles(const std::string& directory, int number) {
    char base[32];
    std::snprintf(base, sizeof base, "/receipt-%04d", number);
    std::string stem = directory + base;
    return {stem + ".png", stem + ".txt", stem + ".jsonl"};
}

bool writeReceipt(const Receipt& receipt, const std::string& directory, std::string* error) {
    ReceiptFiles files = receiptFiles(directory, receipt.number);
    std::vector<std::uint8_t> png = encodePng(receipt.paper);
    std::string text = receipt.textRendering();
    std::string events = eventLog(receipt);
    const std::pair<const std::string*, std::pair<const void*, std::size_t>> writes[] = {
        {&files.png, {png.data(), png.size()}},
        {&files.text, {text.data(), text.size()}},
        {&files.events, {events.data(), events.size()}},
    };
    if (png.empty()) {
        *error = "cannot encode the PNG image of receipt " + std::to_string(receipt.number);
        return false;
    }
    for (const auto& [path, data] : writes)
        if (!writeFile(*path, data.first, data.second)) {
            *error = "cannot write " + *path;
            return false;
        }
    return true;
}

int highestReceiptNumber(const std::string& directory) {
    int highest = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::string prefix = "receipt-";
        std::size_t dot = name.find('.');
        if (name.compare(0, prefix.size(), prefix) != 0 || dot == std::string::npos) continue;
        const std::string digits = name.substr(prefix.size(), dot - prefix.size());
        const std::string kind = name.substr(dot + 1);
        // Nine digits at most: the next number still fits.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos ||
            (kind != "png" && kind != "txt" && kind != "jsonl"))
            continue;
        highest = std::max(highest, std::stoi(digits));
    }
    return highest;
}

}  // namespace quilvane::vprinter
