// SPDX-License-Identifier: LGPL-2.1-or-later
// Scaling a grey image down by area averaging, and dithering the result.
#include "images/grey_scaling.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quilvane {
namespace {

std::vector<unsigned char> scaled(const std::vector<unsigned char>& grey, int width, int height,
                                  int targetWidth) {
    std::unique_ptr<unsigned char[]> out = scaleDown(grey.data(), width, height, targetWidth);
    if (!out) return {};
    int rows = scaledHeight(width, height, targetWidth);
    return std::vector<unsigned char>(out.get(),
                                      out.get() + static_cast<std::size_t>(rows) * targetWidth);
}

struct HeightCase {
    int width;
    int height;
    int targetWidth;
    int expected;
};

void PrintTo(const HeightCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << "/" << c.targetWidth;
}

class ScaledHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ScaledHeightTest, KeepsTheAspectRatioRoundedAtLeastOneRow) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(scaledHeight(c.width, c.height, c.targetWidth), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledHeightTest,
                         ::testing::Values(HeightCase{1000, 500, 576, 288},
                                           HeightCase{1152, 2, 576, 1},
                                           HeightCase{1001, 1000, 576, 575},  // 575.42
                                           HeightCase{1000, 1001, 576, 577},  // 576.58
                                           HeightCase{4000, 1, 576, 1},       // 0.144
                                           HeightCase{577, 100000, 576, 99827},
                                           HeightCase{576, 300, 576, 300}));

TEST(GreyScalingTest, PartPixelsCountByTheAreaTheyCover) {
    // 3 x 3 to 2 x 2: each new pixel covers one old pixel whole, two by half
    // and the middle one by a quarter.
    std::vector<unsigned char> grey = {0, 0, 0, 0, 252, 0, 0, 0, 0};
    EXPECT_EQ(scaled(grey, 3, 3, 2), (std::vector<unsigned char>{28, 28, 28, 28}));
    // One row of three to two: (2 x 90 + 30) / 3 = 70 and (30 + 2 x 150) / 3 = 110.
    EXPECT_EQ(scaled({90, 30, 150}, 3, 1, 2), (std::vector<unsigned char>{70, 110}));
}

TEST(GreyScalingTest, MeansAreRoundedToTheNearestValue) {
    EXPECT_EQ(scaled({0, 1, 1, 1}, 4, 1, 1), (std::vector<unsigned char>{1}));  // 0.75
    EXPECT_EQ(scaled({0, 0, 0, 1}, 4, 1, 1), (std::vector<unsigned char>{0}));  // 0.25
    EXPECT_EQ(scaled({0, 255}, 2, 1, 1), (std::vector<unsigned char>{128}));    // 127.5
}

TEST(GreyScalingTest, UniformImageKeepsItsValue) {
    std::vector<unsigned char> grey(1234 * 77, 99);
    std::vector<unsigned char> out = scaled(grey, 1234, 77, 576);
    EXPECT_EQ(out.size(), 576u * 36u);
    EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 99));
}

TEST(GreyScalingTest, RefusesSizesItCannotScale) {
    std::vector<unsigned char> grey(16, 0);
    EXPECT_EQ(scaleDown(grey.data(), 4, 4, 5), nullptr);
    EXPECT_EQ(scaleDown(grey.data(), 0, 4, 2), nullptr);
    EXPECT_EQ(scaleDown(grey.data(), 4, -1, 2), nullptr);
    EXPECT_EQ(scaleDown(nullptr, 4, 4, 2), nullptr);
}

struct DitherCase {
    const char* name;
    unsigned char grey;
    double black;  // the share of black dots, within 1 %
};
void PrintTo(const DitherCase& c, std::ostream* out) {
    *out << c.name;
}

class DitherTest : public ::testing::TestWithParam<DitherCase> {};

TEST_P(DitherTest, UniformGreyKeepsItsInk) {
    const int width = 576, height = 200;
    std::vector<unsigned char> grey(static_cast<std::size_t>(width) * height, GetParam().grey);
    ASSERT_TRUE(ditherToDots(grey.data(), width, height));
    long black = 0;
    for (unsigned char dot : grey) {
        ASSERT_TRUE(dot == 0 || dot == 255);
        black += dot == 0 ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(black) / static_cast<double>(grey.size()), GetParam().black,
                0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Greys, DitherTest,
    ::testing::Values(DitherCase{"Black", 0, 1.0}, DitherCase{"White", 255, 0.0},
                      DitherCase{"Half", 128, 0.5}, DitherCase{"Quarter", 191, 0.25},
                      DitherCase{"ThreeQuarters", 64, 0.75}, DitherCase{"Darkest", 1, 1.0},
                      DitherCase{"Lightest", 254, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GreyScalingTest, DitheringLeavesBlackAndWhiteAsTheyAre) {
    std::vector<unsigned char> grey;
    for (int i = 0; i < 40 * 30; ++i) grey.push_back((i * 7 + i / 40) % 3 ? 255 : 0);
    std::vector<unsigned char> dithered = grey;
    ASSERT_TRUE(ditherToDots(dithered.data(), 40, 30));
    EXPECT_EQ(dithered, grey);
}

TEST(GreyScalingTest, DitheringCarriesTheErrorRightAndDown) {
    // Row 0: 100 is black (error 100); the next gets 100 * 7 / 16 = 43, and
    // 143 is white (error -112). Row 1: 100 + 100 * 5 / 16 (31) - 112 * 3 / 16
    // (21) = 110, black (error 110); 100 + 100 / 16 (6) - 112 * 5 / 16 (35) +
    // 110 * 7 / 16 (48) = 119, black.
    std::vector<unsigned char> grey = {100, 100, 100, 100};
    ASSERT_TRUE(ditherToDots(grey.data(), 2, 2));
    EXPECT_EQ(grey, (std::vector<unsigned char>{0, 255, 0, 0}));
}

}  // namespace
}  // namespace quilvane
