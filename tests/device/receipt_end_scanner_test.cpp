// SPDX-License-Identifier: LGPL-2.1-or-later
// Where a printer queue's jobs end: after the cuts and drawer pulses of the
// command stream, and never inside the parameters or data of another
// command, however the stream is split into writes.
#include "device/receipt_end_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilvane::testing {
namespace {

using Ends = std::vector<std::size_t>;

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) text += static_cast<char>(value);
    return text;
}

const std::string kFullCut = bytes({0x1D, 0x56, 0x00});

// A GS v 0 band of 2 x 2 bytes whose rows hold a cut and ESC i.
const std::string kRasterHoldingCuts =
    bytes({0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0x1D, 0x56, 0x1B, 0x69});

struct ScanCase {
    const char* name;
    std::string stream;
    Ends ends;
};

class ReceiptEndScannerTest : public ::testing::TestWithParam<ScanCase> {
  protected:
    static Ends scanInPieces(const std::string& stream, std::size_t piece) {
        ReceiptEndScanner scanner;
        Ends ends;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            std::size_t count = std::min(piece, stream.size() - at);
            scanner.scan(reinterpret_cast<const unsigned char*>(stream.data()) + at, count, at,
                         ends);
        }
        return ends;
    }
};

TEST_P(ReceiptEndScannerTest, FindsTheEndsWhateverTheWrites) {
    const ScanCase& scan = GetParam();
    EXPECT_EQ(scanInPieces(scan.stream, scan.stream.size() + 1), scan.ends) << "one write";
    for (std::size_t piece : {1u, 2u, 3u, 5u})
        EXPECT_EQ(scanInPieces(scan.stream, piece), scan.ends) << "writes of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReceiptEndScannerTest,
    ::testing::Values(
        ScanCase{"TextAlone", "Linha 1\r\nLinha 2\n", {}},
        ScanCase{"FullCut", "ab" + kFullCut + "cd", {5}},
        ScanCase{"PartialCut", bytes({0x1D, 0x56, 0x01}), {3}},
        ScanCase{"CutAfterFeeding", bytes({0x1D, 0x56, 0x42, 0x1D, 'x'}), {4}},
        ScanCase{"EscICut", bytes({'a', 0x1B, 0x69, 'b'}), {3}},
        ScanCase{"EscMCut", bytes({0x1B, 0x6D}), {2}},
        ScanCase{"EscPDrawer", bytes({0x1B, 0x70, 0x00, 0x19, 0xFA, 'n'}), {5}},
        ScanCase{"RealTimeDrawer", bytes({0x10, 0x14, 0x01, 0x00, 0x08}), {5}},
        ScanCase{"EveryCutItsOwnEnd", kFullCut + "x" + kFullCut, {3, 7}},
        // The same byte pairs as parameters or data of other commands.
        ScanCase{"RasterRows", kRasterHoldingCuts + "after", {}},
        ScanCase{"RasterRowsThenACut", kRasterHoldingCuts + kFullCut, {15}},
        ScanCase{"BitImageColumns", bytes({0x1B, 0x2A, 0x00, 0x02, 0x00, 0x1B, 0x6D}), {}},
        ScanCase{"BitImageOf24Dots",
                 bytes({0x1B, 0x2A, 0x21, 0x01, 0x00, 0x1D, 0x56, 0x00, 0x1B, 0x69}),
                 {10}},
        ScanCase{"QrCodeData",
                 bytes({0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30, 0x1D, 0x56, 0x00}),
                 {}},
        ScanCase{"CountedBarcodeData",
                 bytes({0x1D, 0x6B, 0x49, 0x04, '{', 'B', 0x1D, 0x56, 0x1B, 0x69}),
                 {10}},
        ScanCase{
            "BarcodeDataUpToNul", bytes({0x1D, 0x6B, 0x04, 0x1B, 0x69, 0x00, 0x1B, 0x69}), {8}},
        ScanCase{"DownloadedGraphics",
                 bytes({0x1D, 0x38, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x1B, 0x6D}),
                 {}},
        ScanCase{"TabPositionsEndAtTheirLimit",
                 bytes({0x1B, 0x44}) + std::string(33, '\x01') + bytes({0x1B, 0x69}),
                 {37}},
        ScanCase{"TabPositions", bytes({0x1B, 0x44, 0x1D, 0x56, 0x00, 0x1B, 0x69}), {7}},
        ScanCase{"OneByteParameter", bytes({0x1B, 0x21, 0x1D, 0x56, 0x00}), {}},
        ScanCase{"TwoByteParameter", bytes({0x1D, 0x4C, 0x1D, 0x56}), {}},
        ScanCase{"DrawerTimes", bytes({0x1B, 0x70, 0x1D, 0x56, 0x00, 'x'}), {5}},
        ScanCase{"StatusRequest", bytes({0x10, 0x04, 0x01, 0x1B, 0x69}), {5}},
        // A DLE that begins no command leaves the next bytes to themselves.
        ScanCase{"StrayDle", bytes({0x10, 0x1D, 0x56, 0x00}), {4}},
        ScanCase{"UnknownCommandIsTwoBytes", bytes({0x1B, 0x7F, 0x1B, 0x69}), {4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiptEndScannerOffsets, CountFromWhereTheWriteSits) {
    ReceiptEndScanner scanner;
    Ends ends;
    const auto* cut = reinterpret_cast<const unsigned char*>(kFullCut.data());
    scanner.scan(cut, 2, 1000, ends);
    scanner.scan(cut + 2, 1, 1002, ends);
    EXPECT_EQ(ends, Ends{1003});
    // A reset forgets the command under way.
    scanner.scan(cut, 2, 0, ends);
    scanner.reset();
    scanner.scan(reinterpret_cast<const unsigned char*>("\x00"), 1, 2, ends);
    EXPECT_EQ(ends, Ends{1003});
}

}  // namespace
}  // namespace quilvane::testing
