// SPDX-License-Identifier: LGPL-2.1-or-later
// The NFC-e's bounds: the largest file read, the wrapping of a very long
// text in time linear in its length, and the QR code's margins.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "nfce/danfe_nfce.h"
#include "nfce_support.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

// The default document padded with a comment to exactly bytes bytes.
std::string documentOfSize(std::size_t bytes) {
    std::string xml = NfceDocument().xml();
    const std::string open = "<!--", close = "-->";
    std::size_t padding = bytes - xml.size() - open.size() - close.size();
    return xml + open + std::string(padding, 'x') + close;
}

TEST_F(NfceTest, AFileAboveTheBoundIsRefusedBeforeParsing) {
    std::string path = writeDocument(documentOfSize(kMostNfceBytes));
    EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 1);
    device_->writes.clear();
    path = writeDocument(documentOfSize(kMostNfceBytes + 1), "larger.xml");
    StdoutCapture output;
    EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 0);
    EXPECT_NE(output.text().find("NFC-e nao impressa: arquivo maior que 16 MiB\n"),
              std::string::npos);
    EXPECT_TRUE(device_->writes.empty());
}

TEST(NfceWrapTest, AVeryLongWordAfterOneBlankWrapsInLinearTime) {
    // Each line once searched back over the whole text to its only blank.
    const std::size_t letters = 1600000;
    std::string text = "a " + std::string(letters, 'b');
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> lines = wrapText(text, 48);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(lines.size(), 1 + (letters + 47) / 48);
    EXPECT_EQ(lines.front(), "a");
    EXPECT_EQ(lines[1], std::string(48, 'b'));
    EXPECT_EQ(lines.back(), std::string(letters % 48 ? letters % 48 : 48, 'b'));
    // Milliseconds when linear; far beyond this bound when quadratic.
    EXPECT_LT(seconds, 5.0);
}

// The dots of the first and last black column and row of a square image.
struct Extent {
    int left = -1, right = -1, top = -1, bottom = -1;
};

Extent blackExtent(const QrCodeImage& image) {
    Extent extent;
    for (int y = 0; y < image.side; ++y) {
        for (int x = 0; x < image.side; ++x) {
            if (image.grey[static_cast<std::size_t>(y * image.side + x)] >= 128) continue;
            if (extent.left < 0 || x < extent.left) extent.left = x;
            if (x > extent.right) extent.right = x;
            if (extent.top < 0) extent.top = y;
            extent.bottom = y;
        }
    }
    return extent;
}

TEST_F(NfceTest, TheQrCodeIsCentredOnThePaper) {
    for (std::size_t length : {70u, 180u, 600u}) {
        NfceDocument document;
        document.qrCode.resize(length, 'q');
        std::string path = writeDocument(document.xml());
        TXML2DanfeNFCe receipt;
        ASSERT_EQ(receipt.load(path.c_str()), NfceRefusal::None) << length;
        QrCodeImage packed = centredInBands(receipt.qrCode);
        // The raster is the packed square: the printer centres it whole.
        ASSERT_EQ(packed.side % 32, 0) << length;
        ASSERT_EQ(packed.side - receipt.qrCode.side < 32, true) << length;
        Extent extent = blackExtent(packed);
        int left = extent.left, right = packed.side - 1 - extent.right;
        int top = extent.top, bottom = packed.side - 1 - extent.bottom;
        EXPECT_LE(right - left, 1) << length;
        EXPECT_GE(right - left, 0) << length;
        EXPECT_LE(bottom - top, 1) << length;
        EXPECT_GE(bottom - top, 0) << length;
        // On the 576 dots of the paper the packed width is centred exactly.
        EXPECT_EQ((576 - packed.side) % 2, 0) << length;
    }
}

}  // namespace
}  // namespace quilvane::testing
