// SPDX-License-Identifier: LGPL-2.1-or-later
// PDF417 and QR code symbols: the eight commands and the store command's count.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

using Writes = std::vector<std::string>;

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

class SymbolTest : public LibraryTest {};

TEST_F(SymbolTest, QrCodeSequence) {
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(1, 6, 7, 8, 9, "ABC"), 1);
    const Writes expected = {
        bytes({0x1B, 0x61, 0x01}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x06}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x31}),
        bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x52, 0x30}),
        bytes({0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30, 0x41, 0x42, 0x43}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30}),
        bytes({0x1B, 0x61, 0x00}),
    };
    EXPECT_EQ(device.writes, expected);

    // The three further values change nothing but the log.
    device.writes.clear();
    EXPECT_EQ(ZAL_ImprimeCodigoBarrasQRCODE(1, 6, -1, 0, 12345, "ABC"), 1);
    EXPECT_EQ(device.writes, expected);

    // The level byte is '0' + level, cut to its low byte; levels near the
    // ends of int must not overflow on the way.
    const std::pair<int, int> levels[] = {
        {3, 0x33}, {4, 0x34}, {INT_MAX, 0x2F}, {INT_MAX - 47, 0x00}, {INT_MIN, 0x30}, {-49, 0xFF}};
    for (const auto& [level, byte] : levels) {
        device.writes.clear();
        EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(level, 6, 0, 0, 0, "ABC"), 1) << level;
        EXPECT_EQ(device.writes.at(2).back(), static_cast<char>(byte)) << level;
    }
}

// Once the host chose a paper, a module size that would make the QR code
// wider than it is lowered to the largest that keeps the symbol and its
// quiet zone of four modules on it; one that fits is sent as the host gave
// it. Without a chosen paper the host's size is sent unchanged. 800 bytes
// at level L are a version 20 symbol, 97 modules across.
TEST_F(SymbolTest, AQrCodeIsNeverWiderThanThePaper) {
    struct Case {
        const char* paper;
        int asked, sent;
    };
    const Case cases[] = {{nullptr, 6, 6}, {"80", 6, 5},  {"80", 5, 5}, {"80", 3, 3},  {"58", 4, 3},
                          {"58", 3, 3},    {"58", 16, 3}, {"58", 0, 0}, {"58", 17, 17}};
    RecordingDevice& device = openRecordingDevice();
    std::string data(800, 'x');
    for (const Case& c : cases) {
        if (c.paper) {
            ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", c.paper), 1);
        }
        device.writes.clear();
        EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(0, c.asked, 0, 0, 0, data.c_str()), 1);
        ASSERT_EQ(device.writes.size(), 8u);
        EXPECT_EQ(device.writes[1], bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, c.sent}))
            << (c.paper ? c.paper : "no chosen") << " mm, module " << c.asked;
    }
}

TEST_F(SymbolTest, Pdf417Sequence) {
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeCodigoBarrasPDF417(""), 1);
    const Writes expected = {
        bytes({0x1B, 0x61, 0x01}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x43, 0x03}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x45, 0x31}),
        bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x41, 0x32, 0x00}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x52, 0x30}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x50, 0x30}),
        bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30}),
        bytes({0x1B, 0x61, 0x00}),
    };
    EXPECT_EQ(device.writes, expected);
}

TEST_F(SymbolTest, StoreCountAndLengthLimit) {
    RecordingDevice& device = openRecordingDevice();
    struct Case {
        std::size_t length;
        int result;
        int pL, pH;
    };
    for (Case c : {Case{252, 1, 0xFF, 0x00}, Case{253, 1, 0x00, 0x01}, Case{65532, 1, 0xFF, 0xFF},
                   Case{65533, 0, 0, 0}, Case{200000, 0, 0, 0}}) {
        for (bool qr : {false, true}) {
            device.writes.clear();
            std::string data(c.length, 'x');
            int result = qr ? VEK_ImprimeCodigoBarrasQRCODE(0, 3, 0, 0, 0, data.c_str())
                            : VEK_ImprimeCodigoBarrasPDF417(data.c_str());
            EXPECT_EQ(result, c.result) << c.length;
            if (c.result == 0) {
                EXPECT_TRUE(device.writes.empty()) << c.length;
                continue;
            }
            ASSERT_EQ(device.writes.size(), 8u);
            const std::string& store = device.writes[5];
            EXPECT_EQ(store.size(), c.length + 8);
            EXPECT_EQ(static_cast<unsigned char>(store[3]), c.pL) << c.length;
            EXPECT_EQ(static_cast<unsigned char>(store[4]), c.pH) << c.length;
            EXPECT_EQ(store.substr(8), data);
        }
    }
}

TEST_F(SymbolTest, AFailedWriteStopsTheSequence) {
    for (int failAt : {1, 6, 8}) {
        RecordingDevice& device = openRecordingDevice();
        device.failWriteNumber = failAt;
        EXPECT_EQ(VEK_ImprimeCodigoBarrasPDF417("data"), 0) << failAt;
        EXPECT_EQ(device.writes.size(), static_cast<std::size_t>(failAt));
    }
    RecordingDevice& closed = useRecordingDevice();
    libraryState().portClosed = 1;
    EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(1, 4, 0, 0, 0, "x"), 0);
    EXPECT_TRUE(closed.writes.empty());
}

}  // namespace
}  // namespace quilvane::testing
