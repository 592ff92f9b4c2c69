// SPDX-License-Identifier: LGPL-2.1-or-later
// Image files printed as GS v 0 raster bands: conversion to grey, the
// threshold, the band layout, wide images, file mode and the results.
#include "images/raster_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

#include "image_files.h"
#include "images/grey_scaling.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

using namespace std::string_literals;

const std::string kRasterCommand("\x1D\x76\x30\x00", 4);

struct Band {
    int rowBytes = 0;
    int rows = 0;
    std::string size;
    std::string data;
    bool dot(int x, int row) const {
        unsigned char byte = static_cast<unsigned char>(data[row * rowBytes + x / 8]);
        return byte & (0x80 >> (x % 8));
    }
};

// The bands of a stream of raster commands, each written as command, size
// and data.
std::vector<Band> bandsOf(const std::vector<std::string>& writes) {
    std::vector<Band> bands;
    EXPECT_EQ(writes.size() % 3, 0u);
    for (std::size_t i = 0; i + 2 < writes.size(); i += 3) {
        EXPECT_EQ(writes[i], kRasterCommand);
        Band band;
        band.size = writes[i + 1];
        EXPECT_EQ(band.size.size(), 4u);
        if (band.size.size() != 4) break;
        auto byte = [&](int n) { return static_cast<unsigned char>(band.size[n]); };
        band.rowBytes = byte(0) | byte(1) << 8;
        band.rows = byte(2) | byte(3) << 8;
        band.data = writes[i + 2];
        EXPECT_EQ(band.data.size(), static_cast<std::size_t>(band.rowBytes) * band.rows);
        if (band.data.size() != static_cast<std::size_t>(band.rowBytes) * band.rows) break;
        bands.push_back(band);
    }
    return bands;
}

std::vector<unsigned char> greyImage(int width, int height,
                                     const std::function<unsigned char(int, int)>& grey) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(grey(x, y));
    return pixels;
}

// A grey TGA compressed with run-length packets: header, then the packets
// as given.
std::string rleTga(int width, int height, const std::string& packets) {
    std::string tga = tgaFile(width, height, {});
    tga[2] = '\x0B';  // run-length grey
    return tga + packets;
}

// The 54-byte header of a 24-bit BMP declaring width by height pixels,
// followed by only `pixelBytes` bytes of pixel data.
std::string bmpDeclaring(int width, int height, std::size_t pixelBytes) {
    std::string bmp = bmpFile(1, 1, {0, 0, 0}).substr(0, 54);
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<char>((static_cast<unsigned>(width) >> (8 * i)) & 0xFF);
        bmp[22 + i] = static_cast<char>((static_cast<unsigned>(height) >> (8 * i)) & 0xFF);
    }
    return bmp + std::string(pixelBytes, '\0');
}

// A Radiance HDR file of width by height pixels (flat, not run-length
// coded, below 8 pixels wide) followed by the given RGBE bytes.
std::string hdrFile(int width, int height, const std::string& rgbe) {
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
           std::to_string(width) + "\n" + rgbe;
}

// A JPEG whose first scan codes its first component with the given DC
// (high half) and AC (low half) Huffman tables.
std::string withScanTables(std::string jpeg, char tables) {
    const std::size_t scan = jpeg.find("\xFF\xDA");
    if (scan != std::string::npos && scan + 6 < jpeg.size()) jpeg[scan + 6] = tables;
    return jpeg;
}

std::string cutShort(const std::string& file, std::size_t missing) {
    return file.substr(0, file.size() - missing);
}

class RasterImageTest : public LibraryTest {
  protected:
    // Prints the file through the exported function with the port open.
    int print(const std::string& content, const char* name = "image") {
        directory_->write(name, content);
        StdoutCapture capture;
        int result = VEK_ImprimeBitmap(name);
        output_ = capture.text();
        return result;
    }
    std::string output_;
};

TEST_F(RasterImageTest, SmallImageIsOneBandWithTheBitsAtTheLeftMostSignificantFirst) {
    RecordingDevice& device = openRecordingDevice();
    // Row 0: dark, light, ... and the last two dark; row 1: only the last dark.
    std::vector<unsigned char> grey = {0,   255, 0,   255, 0,   255, 0,   255, 0,   0,
                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    EXPECT_EQ(print(pgmFile(10, 2, grey)), 1);
    std::string data =
        std::string("\xAA\xC0\x00\x00\x00\x40\x00\x00", 8) + std::string(30 * 4, '\0');
    std::vector<std::string> expected = {kRasterCommand, std::string("\x04\x00\x20\x00", 4), data};
    EXPECT_EQ(device.writes, expected);
    EXPECT_EQ(output_, "Largura: 10\nAltura: 2\n");
}

struct DotCase {
    const char* name;
    std::string file;
    bool dot;
};
void PrintTo(const DotCase& c, std::ostream* out) {
    *out << c.name;
}

class DotTest : public RasterImageTest, public ::testing::WithParamInterface<DotCase> {};

// A one-pixel image in each channel layout: its grey value against the
// threshold 128.
TEST_P(DotTest, GreyBelow128PrintsADot) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(GetParam().file), 1);
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].size, std::string("\x04\x00\x20\x00", 4));
    std::string data(4 * 32, '\0');
    if (GetParam().dot) data[0] = '\x80';
    EXPECT_EQ(bands[0].data, data);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, DotTest,
    ::testing::Values(DotCase{"Grey127", pngFile(1, 1, 1, {127}), true},
                      DotCase{"Grey128", pngFile(1, 1, 1, {128}), false},
                      DotCase{"Grey0", pngFile(1, 1, 1, {0}), true},
                      DotCase{"Grey255", pngFile(1, 1, 1, {255}), false},
                      DotCase{"PgmGrey127", pgmFile(1, 1, {127}), true},
                      DotCase{"PgmGrey128", pgmFile(1, 1, {128}), false},
                      // With alpha, over white paper: transparent is white.
                      DotCase{"GreyAlphaTransparentBlack", pngFile(1, 1, 2, {0, 0}), false},
                      DotCase{"GreyAlphaOpaqueLight", pngFile(1, 1, 2, {200, 255}), false},
                      DotCase{"GreyAlphaOpaque127", pngFile(1, 1, 2, {127, 255}), true},
                      DotCase{"GreyAlphaHalf127", pngFile(1, 1, 2, {127, 128}), false},
                      DotCase{"RgbRedIsGrey85", pngFile(1, 1, 3, {255, 0, 0}), true},
                      DotCase{"RgbMean127Point7RoundsDown", pngFile(1, 1, 3, {128, 128, 127}),
                              true},
                      DotCase{"RgbMean128", pngFile(1, 1, 3, {129, 128, 127}), false},
                      DotCase{"RgbaTransparentRed", pngFile(1, 1, 4, {255, 0, 0, 0}), false},
                      DotCase{"RgbaOpaqueRed", pngFile(1, 1, 4, {255, 0, 0, 255}), true},
                      DotCase{"RgbaOpaqueWhite", pngFile(1, 1, 4, {255, 255, 255, 255}), false},
                      DotCase{"RgbaTransparentGrey", pngFile(1, 1, 4, {128, 128, 128, 0}), false},
                      DotCase{"BmpRed", bmpFile(1, 1, {255, 0, 0}), true},
                      DotCase{"BmpGrey128", bmpFile(1, 1, {128, 128, 128}), false},
                      // Data past what the rows need is ignored while it stays small.
                      DotCase{"PngWithTrailingZeros", pngWithTrailingData(1, 1, 1000), true},
                      DotCase{"PpmRed", std::string("P6\n1 1\n255\n\xFF\x00\x00", 14), true},
                      DotCase{"TgaGrey127", tgaFile(1, 1, {127}), true},
                      // Red, green and blue 10 / 256 (exponent 128): grey 58.
                      DotCase{"HdrDark", hdrFile(1, 1, "\x0A\x0A\x0A\x80"), true},
                      // Run-length coded (8 pixels wide or more): in red, green and
                      // blue one value 10 then a run of seven 255; a run of exponents.
                      DotCase{"RleHdrDark",
                              hdrFile(8, 1,
                                      "\x02\x02\x00\x08"
                                      "\x01\x0A\x87\xFF\x01\x0A\x87\xFF\x01\x0A\x87\xFF"
                                      "\x88\x80"s),
                              true},
                      DotCase{"TgaGrey128", tgaFile(1, 1, {128}), false},
                      DotCase{"RleTgaGrey127", rleTga(1, 1, "\x80\x7F"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A logo's edge: transparent, half-transparent and opaque pixels, in colour
// and in grey. Each channel is laid over white by its alpha before the grey:
// black at alpha 128 is grey 127 and prints, at 127 it is 128 and does not.
TEST_F(RasterImageTest, TransparentPixelsAreLaidOverWhite) {
    RecordingDevice& device = openRecordingDevice();
    const std::vector<unsigned char> rgba = {
        0,   0,   0,   255,  // opaque black: a dot
        0,   0,   0,   0,    // transparent black: white
        0,   0,   0,   128,  // black at alpha 128: grey 127, a dot
        0,   0,   0,   127,  // black at alpha 127: grey 128
        255, 255, 255, 255,  // opaque white
        255, 255, 255, 0,    // transparent white
        255, 0,   0,   255,  // opaque red: grey 85, a dot
        0,   0,   255, 64,   // a quarter-opaque blue: 191, 191, 255, grey 212
    };
    ASSERT_EQ(print(pngFile(8, 1, 4, rgba)), 1);
    // Grey and alpha: opaque black, transparent black, black at alpha 128,
    // grey 200 at alpha 64 (241).
    ASSERT_EQ(print(pngFile(4, 1, 2, {0, 255, 0, 0, 0, 128, 200, 64})), 1);
    const std::string size("\x04\x00\x20\x00", 4);
    std::string colourDots(4 * 32, '\0'), greyDots(4 * 32, '\0');
    colourDots[0] = '\xA2';  // 1010 0010
    greyDots[0] = '\xA0';    // 1010
    std::vector<std::string> expected = {kRasterCommand, size, colourDots,
                                         kRasterCommand, size, greyDots};
    EXPECT_EQ(device.writes, expected);
}

struct LayoutCase {
    const char* name;
    int width;
    int height;
    std::vector<std::string> sizes;
};
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class LayoutTest : public RasterImageTest, public ::testing::WithParamInterface<LayoutCase> {};

// Grey values either side of the threshold in a pattern that shows any
// shifted, swapped or lost dot.
bool patternDark(int x, int y) {
    return (x * 7 + y * 3) % 5 < 2;
}

TEST_P(LayoutTest, BandsOfAtMost512RowsPaddedWhiteTo32) {
    const LayoutCase& c = GetParam();
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(pgmFile(c.width, c.height,
                            greyImage(c.width, c.height,
                                      [](int x, int y) {
                                          return static_cast<unsigned char>(
                                              patternDark(x, y) ? 127 : 128);
                                      }))),
              1);
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), c.sizes.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        EXPECT_EQ(band.size, c.sizes[i]) << "band " << i;
        int firstRow = 512 * static_cast<int>(i);
        int wrong = 0;
        for (int r = 0; r < band.rows; ++r) {
            for (int x = 0; x < band.rowBytes * 8; ++x) {
                bool expected =
                    x < c.width && firstRow + r < c.height && patternDark(x, firstRow + r);
                if (band.dot(x, r) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "band " << i;
    }
}

std::string size(int rowBytes, int rows) {
    return {static_cast<char>(rowBytes & 0xFF), static_cast<char>(rowBytes >> 8),
            static_cast<char>(rows & 0xFF), static_cast<char>(rows >> 8)};
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutTest,
    ::testing::Values(
        LayoutCase{"OnePixel", 1, 1, {size(4, 32)}}, LayoutCase{"Rows31", 1, 31, {size(4, 32)}},
        LayoutCase{"Rows32", 1, 32, {size(4, 32)}}, LayoutCase{"Rows33", 1, 33, {size(4, 64)}},
        LayoutCase{"Width31", 31, 1, {size(4, 32)}}, LayoutCase{"Width32", 32, 1, {size(4, 32)}},
        LayoutCase{"Width33", 33, 1, {size(8, 32)}},
        LayoutCase{"FullWidth576", 576, 40, {size(72, 64)}},
        LayoutCase{"Rows512", 8, 512, {size(4, 512)}},
        LayoutCase{"Rows513", 8, 513, {size(4, 512), size(4, 32)}},
        LayoutCase{"Example100By600", 100, 600, {size(16, 512), size(16, 96)}},
        LayoutCase{"ThreeBands", 40, 1030, {size(8, 512), size(8, 512), size(8, 32)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterImageTest, SizeLinesShowTheFileSize) {
    openRecordingDevice();
    print(pngFile(3, 7, 3, std::vector<unsigned char>(3 * 7 * 3, 0)));
    EXPECT_EQ(output_, "Largura: 3\nAltura: 7\n");
}

TEST_F(RasterImageTest, JpegScanWithDefinedTablesPrints) {
    std::string jpeg = jpegFile(16, 16, 1, std::vector<unsigned char>(256, 9));
    if (jpeg.empty()) GTEST_SKIP() << "no JPEG writer on this build";
    RecordingDevice& device = openRecordingDevice();
    // The writer's tables 1 (for colour) serve as well as its tables 0.
    ASSERT_EQ(print(withScanTables(jpeg, '\x11')), 1);
    EXPECT_EQ(output_, "Largura: 16\nAltura: 16\n");
    EXPECT_EQ(bandsOf(device.writes).size(), 1u);
}

TEST_F(RasterImageTest, JpegPrintsWithItsSizeAndBandLayout) {
    // 3 x 3 blocks of 16 pixels, dark and light alternating, so that the
    // lossy coding keeps each pixel on its side of the threshold.
    std::vector<unsigned char> rgb;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 48; ++x)
            for (int channel = 0; channel < 3; ++channel)
                rgb.push_back(((x / 16 + y / 16) % 2) ? 230 : 20);
    std::string jpeg = jpegFile(48, 600, 3, rgb);
    if (jpeg.empty()) GTEST_SKIP() << "no JPEG writer on this build";
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(jpeg), 1);
    EXPECT_EQ(output_, "Largura: 48\nAltura: 600\n");
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].size, size(8, 512));
    EXPECT_EQ(bands[1].size, size(8, 96));
    // Columns past the image and rows below it are white.
    for (int r = 0; r < 96; ++r)
        for (int x = 48; x < 64; ++x) EXPECT_FALSE(bands[1].dot(x, r));
    for (int r = 88; r < 96; ++r)
        for (int x = 0; x < 48; ++x) EXPECT_FALSE(bands[1].dot(x, r));
    EXPECT_TRUE(bands[0].dot(1, 1));
    EXPECT_FALSE(bands[0].dot(17, 1));
}

TEST_F(RasterImageTest, WideImageIsScaledTo576DotsKeepingItsShape) {
    RecordingDevice& device = openRecordingDevice();
    // 1000 x 2000, the left half dark: 576 x 1152 dots, dark up to dot 288.
    ASSERT_EQ(print(pgmFile(1000, 2000,
                            greyImage(1000, 2000,
                                      [](int x, int) {
                                          return static_cast<unsigned char>(x < 500 ? 0 : 255);
                                      }))),
              1);
    EXPECT_EQ(output_, "Largura: 1000\nAltura: 2000\n");
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].size, size(72, 512));
    EXPECT_EQ(bands[1].size, size(72, 512));
    EXPECT_EQ(bands[2].size, size(72, 128));
    for (const Band& band : bands) {
        std::string row = std::string(36, '\xFF') + std::string(36, '\0');
        std::string all;
        for (int r = 0; r < band.rows; ++r) all += row;
        EXPECT_EQ(band.data, all);
    }
}

// On 58 mm paper (LarguraPapel 58) an image wider than its 384 dots is
// scaled down to them; one that fits keeps its bytes, as on 80 mm.
TEST_F(RasterImageTest, OnNarrowPaperAWideImageIsScaledTo384Dots) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", "58"), 1);
    // 500 x 250, the left half dark: 384 x 192 dots, dark up to dot 192.
    ASSERT_EQ(print(pgmFile(500, 250,
                            greyImage(500, 250,
                                      [](int x, int) {
                                          return static_cast<unsigned char>(x < 250 ? 0 : 255);
                                      }))),
              1);
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].size, size(48, 192));
    std::string row = std::string(24, '\xFF') + std::string(24, '\0');
    std::string all;
    for (int r = 0; r < 192; ++r) all += row;
    EXPECT_EQ(bands[0].data, all);

    // 384 dots wide fits: the same bytes on either paper.
    std::vector<unsigned char> grey =
        greyImage(384, 40, [](int x, int y) { return static_cast<unsigned char>((x ^ y) & 0xFF); });
    device.writes.clear();
    ASSERT_EQ(print(pgmFile(384, 40, grey), "fits.pgm"), 1);
    std::vector<std::string> narrow = device.writes;
    ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", "80"), 1);
    device.writes.clear();
    ASSERT_EQ(print(pgmFile(384, 40, grey), "fits.pgm"), 1);
    EXPECT_EQ(device.writes, narrow);
    ASSERT_EQ(bandsOf(narrow).size(), 1u);
    EXPECT_EQ(bandsOf(narrow)[0].size, size(48, 64));
}

TEST_F(RasterImageTest, WideImageIsAveragedBeforeTheThreshold) {
    RecordingDevice& device = openRecordingDevice();
    // 1152 x 2 halves to 576 x 1: each new dot is the mean of a 2 x 2 block,
    // (0 + 254 + 254 + 0) / 4 = 127 for even dots, (2 + 255 + 255 + 0) / 4 =
    // 128 for odd ones.
    std::vector<unsigned char> grey = greyImage(1152, 2, [](int x, int y) {
        bool evenDot = (x / 2) % 2 == 0;
        bool diagonal = x % 2 == y;
        if (evenDot) return static_cast<unsigned char>(diagonal ? 0 : 254);
        if (diagonal) return static_cast<unsigned char>(y == 0 ? 2 : 0);
        return static_cast<unsigned char>(255);
    });
    ASSERT_EQ(print(pgmFile(1152, 2, grey)), 1);
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].size, size(72, 32));
    EXPECT_EQ(bands[0].data, std::string(72, '\xAA') + std::string(72 * 31, '\0'));
}

TEST_F(RasterImageTest, VeryWideShallowImageKeepsOneRow) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(pgmFile(4000, 1, std::vector<unsigned char>(4000, 0))), 1);
    std::vector<Band> bands = bandsOf(device.writes);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].size, size(72, 32));
    EXPECT_EQ(bands[0].data, std::string(72, '\xFF') + std::string(72 * 31, '\0'));
}

// The same picture in every format whose decoder fills in what a file
// lacks: a complete file prints like the PGM, a BMP without the padding of
// its last row included (its pixels are all there).
TEST_F(RasterImageTest, CompleteFilesOfTheCheckedFormatsPrintWhole) {
    const int width = 37, height = 300;
    std::vector<unsigned char> grey = greyImage(width, height, [](int x, int y) {
        return static_cast<unsigned char>(patternDark(x, y) ? 20 : 230);
    });
    std::vector<unsigned char> rgb;
    for (unsigned char g : grey) rgb.insert(rgb.end(), 3, g);
    std::string ppm = "P6\n37 300\n255\n";
    ppm.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    std::string rle;
    for (unsigned char g : grey) rle += std::string("\x00", 1) + static_cast<char>(g);

    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(pgmFile(width, height, grey)), 1);
    const std::string expected = device.allBytes();
    const std::pair<const char*, std::string> files[] = {
        {"ppm", ppm},
        {"bmp", bmpFile(width, height, rgb)},
        {"bmp-without-last-padding", cutShort(bmpFile(width, height, rgb), 1)},
        {"tga", tgaFile(width, height, grey)},
        {"rle-tga", rleTga(width, height, rle)},
    };
    for (const auto& [name, file] : files) {
        device.writes.clear();
        EXPECT_EQ(print(file), 1) << name;
        EXPECT_EQ(output_, "Largura: 37\nAltura: 300\n") << name;
        EXPECT_EQ(device.allBytes(), expected) << name;
    }
}

TEST_F(RasterImageTest, PixelLimitIsTheDeclaredWidthTimesHeight) {
    const int width = 20000;
    const int height = static_cast<int>(RasterImage::kMostPixels / width);
    ASSERT_EQ(static_cast<long long>(width) * height, RasterImage::kMostPixels);
    RecordingDevice& device = openRecordingDevice();
    std::vector<unsigned char> dark(static_cast<std::size_t>(width) * (height + 1), 0);
    std::string largest = pgmFile(width, height, {});
    largest.append(reinterpret_cast<const char*>(dark.data()),
                   static_cast<std::size_t>(width) * height);
    EXPECT_EQ(print(largest), 1);
    EXPECT_EQ(output_, "Largura: 20000\nAltura: 1000\n");
    EXPECT_EQ(bandsOf(device.writes).size(), 1u);

    device.writes.clear();
    std::string past = pgmFile(width, height + 1, dark);
    EXPECT_EQ(print(past), 0);
    EXPECT_EQ(output_, "Largura: 0\nAltura: 0\n");
    EXPECT_TRUE(device.writes.empty());
}

struct InkCase {
    const char* name;
    int width;
    int height;
    std::function<unsigned char(int, int)> grey;
    double leastInk;  // the share of the printed dots that are black
    double mostInk;
};
void PrintTo(const InkCase& c, std::ostream* out) {
    *out << c.name;
}

class InkTest : public RasterImageTest, public ::testing::WithParamInterface<InkCase> {};

// A scaled image keeps the ink of its averaged grey; one that fits keeps the
// plain threshold.
TEST_P(InkTest, ShareOfBlackDots) {
    const InkCase& c = GetParam();
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(print(pgmFile(c.width, c.height, greyImage(c.width, c.height, c.grey))), 1);
    const int dotsWide = std::min(c.width, 576);
    const int rows = c.width > 576 ? scaledHeight(c.width, c.height, 576) : c.height;
    long black = 0;
    int row = 0;
    for (const Band& band : bandsOf(device.writes)) {
        for (int r = 0; r < band.rows && row < rows; ++r, ++row)
            for (int x = 0; x < band.rowBytes * 8; ++x) {
                if (!band.dot(x, r)) continue;
                EXPECT_LT(x, dotsWide);
                ++black;
            }
    }
    EXPECT_EQ(row, rows);
    const double share = static_cast<double>(black) / (static_cast<double>(dotsWide) * rows);
    EXPECT_GE(share, c.leastInk);
    EXPECT_LE(share, c.mostInk);
}

INSTANTIATE_TEST_SUITE_P(
    Images, InkTest,
    ::testing::Values(
        InkCase{"AlternatingColumns1152", 1152, 64,
                [](int x, int) { return static_cast<unsigned char>(x % 2 ? 255 : 0); }, 0.48, 0.52},
        InkCase{"HalfGrey1152", 1152, 64, [](int, int) { return static_cast<unsigned char>(128); },
                0.48, 0.52},
        InkCase{"CheckerboardLogo1000", 1000, 400,
                [](int x, int y) { return static_cast<unsigned char>((x + y) % 2 ? 255 : 0); },
                0.48, 0.52},
        InkCase{"OneDotInFour1200", 1200, 100,
                [](int x, int y) { return static_cast<unsigned char>(x % 2 || y % 2 ? 255 : 0); },
                0.23, 0.27},
        InkCase{"DarkGrey700", 700, 100, [](int, int) { return static_cast<unsigned char>(64); },
                0.72, 0.78},
        InkCase{"BlackAndWhiteHalves1000", 1000, 100,
                [](int x, int) { return static_cast<unsigned char>(x < 500 ? 0 : 255); }, 0.5, 0.5},
        // Not scaled: the plain threshold, no dithering.
        InkCase{"HalfGrey576", 576, 64, [](int, int) { return static_cast<unsigned char>(128); },
                0.0, 0.0},
        InkCase{"Grey127At576", 576, 64, [](int, int) { return static_cast<unsigned char>(127); },
                1.0, 1.0},
        InkCase{"AlternatingColumns576", 576, 64,
                [](int x, int) { return static_cast<unsigned char>(x % 2 ? 255 : 0); }, 0.5, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase {
    const char* name;
    std::string content;
};
void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableTest : public RasterImageTest,
                       public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTest, PrintsNothingAndReturnsZero) {
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(print(GetParam().content), 0);
    EXPECT_EQ(output_, "Largura: 0\nAltura: 0\n");
    EXPECT_TRUE(device.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableTest,
    ::testing::Values(
        UnreadableCase{"Empty", ""}, UnreadableCase{"NotAnImage", "hello, world"},
        UnreadableCase{"TruncatedPng",
                       pngFile(8, 8, 1, std::vector<unsigned char>(64)).substr(0, 40)},
        // Sizes whose byte count does not fit the decoder are refused.
        UnreadableCase{"HugePgm", "P5\n100000 100000\n255\n\x01\x02"},
        // A size past the pixel limit is refused before decoding.
        UnreadableCase{"Bmp59BytesDeclaring9982By50431", bmpDeclaring(9982, 50431, 5)},
        UnreadableCase{"TopDownBmpPastThePixelLimit", bmpDeclaring(9982, -50431, 5)},
        // A Huffman table of 16 x 255 codes: the decoder would write
        // past its arrays (the sanitizers stop it).
        UnreadableCase{
            "JpegHuffmanTableOf4080Codes",
            "\xFF\xD8\xFF\xC4\x00\x13\x00"s + std::string(16, '\xFF') + std::string(4080, '\x01')},
        // A scan coded with tables never defined: the decoder would
        // read memory never written as the table, and far past it.
        UnreadableCase{
            "JpegScanWithUndefinedTables",
            withScanTables(jpegFile(16, 16, 1, std::vector<unsigned char>(256, 9)), '\x23')},
        // Image data that inflates far past what the declared size needs.
        UnreadableCase{"OnePixelPngWith4MiBOfData", pngWithTrailingData(1, 1, 4 << 20)},
        // Pixel data that ends before the image does.
        UnreadableCase{"Pgm64By64With10Bytes", pgmFile(64, 64, std::vector<unsigned char>(10, 0))},
        UnreadableCase{"Pgm64By64With1000Bytes",
                       pgmFile(64, 64, std::vector<unsigned char>(1000, 0))},
        UnreadableCase{"PgmOneByteShort", pgmFile(8, 8, std::vector<unsigned char>(63, 0))},
        UnreadableCase{"PgmWithoutPixelData", pgmFile(8, 8, {})},
        UnreadableCase{"PpmOneByteShort", "P6\n8 8\n255\n" + std::string(8 * 8 * 3 - 1, '\0')},
        UnreadableCase{"BmpHalfItsRows",
                       cutShort(bmpFile(8, 8, std::vector<unsigned char>(192, 0)), 4 * 24)},
        UnreadableCase{"BmpWithoutPixelData", bmpDeclaring(8, 8, 0)},
        UnreadableCase{"TgaOneByteShort", tgaFile(8, 8, std::vector<unsigned char>(63, 0))},
        UnreadableCase{"TgaWithoutPixelData", tgaFile(8, 8, {})},
        UnreadableCase{"HdrWithoutPixelData", hdrFile(4, 4, "")},
        // Its decoder would loop for ever on the missing bytes.
        UnreadableCase{"RleHdrLastRunCut", hdrFile(8, 1, "\x02\x02\x00\x08\x88\x0A\x88\x0A"s)},
        UnreadableCase{"RleHdrZeroCountsToTheEnd", hdrFile(8, 1, "\x02\x02\x00\x08\x00\x00"s)},
        UnreadableCase{"HdrOneByteShort", hdrFile(4, 4, std::string(4 * 4 * 4 - 1, '\x80'))},
        // Four pixels declared; the run of four lacks its value.
        UnreadableCase{"RleTgaLastPacketCut", rleTga(4, 2, "\x83\x00\x83")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterImageTest, MissingFileWritesZeroSizesSendsNothingAndLogsZero) {
    RecordingDevice& device = openRecordingDevice();
    VEK_HabilitarLog(1);
    StdoutCapture capture;
    EXPECT_EQ(VEK_ImprimeBitmap("no-such-image.png"), 0);
    EXPECT_EQ(capture.text(), "Largura: 0\nAltura: 0\n");
    EXPECT_TRUE(device.writes.empty());
    std::vector<std::string> expected = {
        "Funcao: ZAL_ImprimeBitmap, Parametro(s) no-such-image.png",
        "Funcao: ZAL_ImprimeBitmap, Retorno: 0"};
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(RasterImageTest, NullPathIsAMissingFile) {
    RecordingDevice& device = openRecordingDevice();
    StdoutCapture capture;
    EXPECT_EQ(VEK_ImprimeBitmap(nullptr), 0);
    EXPECT_EQ(capture.text(), "Largura: 0\nAltura: 0\n");
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(RasterImageTest, EveryPieceGoesThroughTheRawCommandFunctionAndIsLogged) {
    openRecordingDevice();
    VEK_HabilitarLog(1);
    directory_->write("logo.pgm", pgmFile(8, 600, std::vector<unsigned char>(8 * 600, 255)));
    StdoutCapture capture;
    EXPECT_EQ(ZAL_ImprimeBitmap("logo.pgm"), 1);
    std::vector<std::string> records = logRecords();
    ASSERT_EQ(records.size(), 2u + 6u * 2u);
    EXPECT_EQ(records.front(), "Funcao: ZAL_ImprimeBitmap, Parametro(s) logo.pgm");
    for (std::size_t i = 1; i + 1 < records.size(); i += 2) {
        EXPECT_EQ(records[i].rfind("Funcao: ZAL_ComandoTX, Parametro(s) ", 0), 0u) << records[i];
        EXPECT_EQ(records[i + 1], "Funcao: ZAL_ComandoTX, Retorno: 1");
    }
    EXPECT_EQ(records.back(), "Funcao: ZAL_ImprimeBitmap, Retorno: 1");
}

TEST_F(RasterImageTest, ClosedPortStopsAtTheFirstBandAndReturnsZero) {
    RecordingDevice& device = useRecordingDevice();
    VEK_HabilitarLog(1);
    EXPECT_EQ(print(pgmFile(8, 600, std::vector<unsigned char>(8 * 600, 0))), 0);
    EXPECT_TRUE(device.writes.empty());
    std::vector<std::string> records = logRecords();
    ASSERT_EQ(records.size(), 2u + 3u * 2u);
    EXPECT_EQ(records[2], "Funcao: ZAL_ComandoTX, Retorno: 0");
    EXPECT_EQ(records.back(), "Funcao: ZAL_ImprimeBitmap, Retorno: 0");
}

struct FailureCase {
    const char* name;
    int failingWrite;
    int result;
    std::size_t writes;
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceFailureTest : public RasterImageTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// A two-band image: command, size and data of each band.
TEST_P(DeviceFailureTest, OnlyAFailedDataWriteStopsTheImage) {
    RecordingDevice& device = openRecordingDevice();
    device.failWriteNumber = GetParam().failingWrite;
    EXPECT_EQ(print(pgmFile(100, 600, std::vector<unsigned char>(100 * 600, 0))),
              GetParam().result);
    EXPECT_EQ(device.writes.size(), GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(Writes, DeviceFailureTest,
                         ::testing::Values(FailureCase{"None", 0, 1, 6},
                                           FailureCase{"FirstCommand", 1, 1, 6},
                                           FailureCase{"FirstSize", 2, 1, 6},
                                           FailureCase{"FirstData", 3, 0, 3},
                                           FailureCase{"SecondData", 6, 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RasterImageTest, FileModeAppendsCommandSizeAndDataOfEachBandAndSendsNothing) {
    RecordingDevice& device = openRecordingDevice();
    directory_->write("tall.pgm",
                      pgmFile(100, 600, greyImage(100, 600, [](int x, int y) {
                                  return static_cast<unsigned char>(patternDark(x, y) ? 0 : 255);
                              })));
    StdoutCapture capture;
    ASSERT_EQ(VEK_ImprimeBitmap("tall.pgm"), 1);
    std::string printed = device.allBytes();
    device.writes.clear();

    std::FILE* file = std::fopen("commands.bin", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("before", file);
    FileSink sink(file);
    RasterImage job(sink);
    job.loadFile("tall.pgm");
    EXPECT_EQ(job.printPixels(job.pixels.get(), job.width, job.height), 0);
    std::fclose(file);

    EXPECT_TRUE(device.writes.empty());
    std::string written = readFile("commands.bin");
    EXPECT_EQ(written, "before" + printed);
    std::vector<std::string> pieces = {
        kRasterCommand, size(16, 512), written.substr(14, 16 * 512),
        kRasterCommand, size(16, 96),  written.substr(14 + 16 * 512 + 8, 16 * 96)};
    std::string expected = "before";
    for (const std::string& piece : pieces) expected += piece;
    EXPECT_EQ(written, expected);
}

TEST_F(RasterImageTest, FileModeReportsAFailedDataWriteAndStops) {
    RecordingDevice& device = openRecordingDevice();
    directory_->write("tall.pgm", pgmFile(8, 600, std::vector<unsigned char>(8 * 600, 0)));
    directory_->write("read-only.bin", "");
    std::FILE* file = std::fopen("read-only.bin", "rb");
    ASSERT_NE(file, nullptr);
    FileSink sink(file);
    RasterImage job(sink);
    StdoutCapture capture;
    job.loadFile("tall.pgm");
    EXPECT_EQ(job.printPixels(job.pixels.get(), job.width, job.height), 1);
    std::fclose(file);
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(RasterImageTest, NullPixelsSendNothing) {
    RecordingDevice& device = openRecordingDevice();
    RasterImage job;
    EXPECT_EQ(job.printPixels(nullptr, 10, 10), 0);
    EXPECT_TRUE(device.writes.empty());
}

struct RefusedCase {
    const char* name;
    int width;
    int height;
    int maxWidth;
    int bandRows;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSizeTest : public RasterImageTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

// Sizes the raster command cannot state, or that hold no image, send
// nothing and report failure.
TEST_P(RefusedSizeTest, SendsNothing) {
    const RefusedCase& c = GetParam();
    RecordingDevice& device = openRecordingDevice();
    std::size_t count =
        c.width > 0 && c.height > 0 ? static_cast<std::size_t>(c.width) * c.height : 1;
    std::vector<unsigned char> grey(count, 0);
    RasterImage job;
    job.maxWidth = c.maxWidth;
    job.bandRows = c.bandRows;
    EXPECT_EQ(job.printPixels(grey.data(), c.width, c.height), 1);
    EXPECT_TRUE(device.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizeTest,
                         ::testing::Values(RefusedCase{"ZeroWidth", 0, 5, 576, 512},
                                           RefusedCase{"NegativeWidth", -8, 5, 576, 512},
                                           RefusedCase{"ZeroHeight", 5, 0, 576, 512},
                                           RefusedCase{"NegativeHeight", 5, -1, 576, 512},
                                           RefusedCase{"RowBytesPast16Bits", 600000, 1, 600000,
                                                       512},
                                           RefusedCase{"BandRowsPast16Bits", 1, 70000, 576, 70000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
