// SPDX-License-Identifier: LGPL-2.1-or-later
// VEK_ImprimeBitmap of a tall PNG against the decoder's work on the same
// file alone.
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>

#include <cstdio>

#include "inputs.h"
#include "quilvane.h"
#include "session.h"

namespace quilvane::bench {
namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 4000;

const std::string& imagePath() {
    static const std::string path = [] {
        std::string p = workDirectory() + "/bench-576x4000.png";
        return writePng(p, kWidth, kHeight) ? p : std::string();
    }();
    return path;
}

// 72 bytes a row; bands of 512 rows, each with its 8-byte header.
constexpr std::size_t kRasterBytes = kWidth / 8 * kHeight + 8 * ((kHeight + 511) / 512);

void BM_ImprimeBitmap(benchmark::State& state) {
    const std::string& path = imagePath();
    if (path.empty()) return state.SkipWithError("image not written");
    AppendDevice& printer = useAppendDevice();
    printer.bytes.reserve(kRasterBytes);
    for (auto _ : state) {
        printer.bytes.clear();
        if (VEK_ImprimeBitmap(path.c_str()) != 1 || printer.bytes.size() != kRasterBytes)
            return state.SkipWithError("the image was not printed whole");
    }
}
BENCHMARK(BM_ImprimeBitmap)->Name("bitmap/ImprimeBitmap")->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state) {
    const std::string& path = imagePath();
    if (path.empty()) return state.SkipWithError("image not written");
    for (auto _ : state) {
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        int x = 0, y = 0, channels = 0;
        unsigned char* pixels =
            stream ? stbi_load_from_file(stream, &x, &y, &channels, 0) : nullptr;
        if (stream) std::fclose(stream);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
        if (!pixels || x != kWidth || y != kHeight) return state.SkipWithError("not decoded");
    }
}
BENCHMARK(BM_DecodeOnly)->Name("bitmap/stb_decode")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quilvane::bench
