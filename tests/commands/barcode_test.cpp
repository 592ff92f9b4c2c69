// SPDX-License-Identifier: LGPL-2.1-or-later
// Linear barcodes: the settings command, the framing and the accepted data
// lengths of every symbology.
#include <gtest/gtest.h>

#include <string>

#include "commands/barcode_builder.h"
#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

using Print = int(QUILVANE_CALL*)(const char*);

const std::string kDefaultSettings("\x1D\x48\x00\x1D\x66\x00\x1D\x68\xA2\x1D\x77\x02", 12);

class BarcodeTest : public LibraryTest {};

TEST_F(BarcodeTest, EveryPrintFunctionFramesItsDataAndRefusesBadLengths) {
    struct Case {
        const char* name;
        Print print;
        std::string data;
        std::string command;  // after the settings; empty: refused
    };
    const std::string s253(253, 'A');
    const Case cases[] = {
        {"EAN13 12", VEK_ImprimeCodigoBarrasEAN13, "789012345678",
         std::string("\x1D\x6B\x02", 3) + "789012345678" + '\0'},
        {"EAN13 13 letters", ZAL_ImprimeCodigoBarrasEAN13, "ABCDEFGHIJKLM",
         std::string("\x1D\x6B\x02", 3) + "ABCDEFGHIJKLM" + '\0'},
        {"EAN13 11", VEK_ImprimeCodigoBarrasEAN13, "12345678901", ""},
        {"EAN13 14", VEK_ImprimeCodigoBarrasEAN13, "12345678901234", ""},
        {"EAN8 7", VEK_ImprimeCodigoBarrasEAN8, "1234567",
         std::string("\x1D\x6B\x03", 3) + "1234567" + '\0'},
        {"EAN8 6", VEK_ImprimeCodigoBarrasEAN8, "123456", ""},
        {"EAN8 9", ZAL_ImprimeCodigoBarrasEAN8, "123456789", ""},
        {"UPCA 11", VEK_ImprimeCodigoBarrasUPCA, "12345678901",
         std::string("\x1D\x6B\x00", 3) + "12345678901" + '\0'},
        {"UPCA 10", VEK_ImprimeCodigoBarrasUPCA, "1234567890", ""},
        {"UPCA 13", ZAL_ImprimeCodigoBarrasUPCA, "1234567890123", ""},
        {"UPCE empty", VEK_ImprimeCodigoBarrasUPCE, "", std::string("\x1D\x6B\x01\x00", 4)},
        {"CODE128 AB", VEK_ImprimeCodigoBarrasCODE128, "AB",
         std::string("\x1D\x6B\x49\x04{BAB\0", 9)},
        {"CODE128 1", VEK_ImprimeCodigoBarrasCODE128, "A", ""},
        {"CODE128 253", ZAL_ImprimeCodigoBarrasCODE128, s253,
         std::string("\x1D\x6B\x49\xFF{B", 6) + s253 + '\0'},
        {"CODE128 254", VEK_ImprimeCodigoBarrasCODE128, s253 + "A", ""},
        {"CODE128C 1234", VEK_ImprimeCodigoBarrasCODE128C, "1234",
         std::string("\x1D\x6B\x49\x06{C1234\0", 11)},
        {"CODE128C 1", ZAL_ImprimeCodigoBarrasCODE128C, "1", ""},
        {"CODE93 ABC", VEK_ImprimeCodigoBarrasCODE93, "ABC",
         std::string("\x1D\x6B\x48\x03"
                     "ABC\0",
                     8)},
        {"CODE93 empty", VEK_ImprimeCodigoBarrasCODE93, "", ""},
        {"CODE39", VEK_ImprimeCodigoBarrasCODE39, "A1",
         std::string("\x1D\x6B\x04"
                     "A1\0",
                     6)},
        {"CODE39 empty", ZAL_ImprimeCodigoBarrasCODE39, "", ""},
        {"CODE39 256", VEK_ImprimeCodigoBarrasCODE39, std::string(256, '1'), ""},
        {"CODABAR", VEK_ImprimeCodigoBarrasCODABAR, "A12B",
         std::string("\x1D\x6B\x06"
                     "A12B\0",
                     8)},
        {"CODABAR empty", ZAL_ImprimeCodigoBarrasCODABAR, "", ""},
        {"ITF 255", VEK_ImprimeCodigoBarrasITF, std::string(255, '1'),
         std::string("\x1D\x6B\x05", 3) + std::string(255, '1') + '\0'},
        {"ITF empty", ZAL_ImprimeCodigoBarrasITF, "", ""},
    };
    RecordingDevice& device = openRecordingDevice();
    for (const Case& c : cases) {
        device.writes.clear();
        int result = c.print(c.data.c_str());
        if (c.command.empty()) {
            EXPECT_EQ(result, 0) << c.name;
            EXPECT_TRUE(device.writes.empty()) << c.name;
        } else {
            EXPECT_EQ(result, 1) << c.name;
            ASSERT_EQ(device.writes.size(), 1u) << c.name;
            EXPECT_EQ(device.writes[0], kDefaultSettings + c.command) << c.name;
        }
    }
}

TEST_F(BarcodeTest, SettingsCommandFollowsTheConfiguration) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(VEK_ConfiguraCodigoBarras(80, 1, 2, 1, 300), 1);
    StdoutCapture out;
    EXPECT_EQ(VEK_ImprimeCodigoBarrasCODE39("1"), 1);
    // Flushed at once: the host's own output that follows, written past the
    // C library's buffer, comes after the two trace lines.
    writeStandardOutputDirectly("host\n");
    EXPECT_EQ(out.text(), "BYTE BAIXO: 44\nBYTE ALTO: 1\nhost\n");
    EXPECT_EQ(device.writes.at(0),
              std::string("\x1D\x48\x02\x1D\x66\x01\x1D\x68\x50\x1D\x77\x04\x1D\x4C\x2C\x01"
                          "\x1D\x6B\x04"
                          "1\0",
                          21));

    struct Width {
        int code;
        char dots;
    };
    for (Width w : {Width{0, 2}, Width{1, 4}, Width{2, 6}, Width{3, 2}}) {
        BarcodeCommandBuilder builder;
        builder.widthCode = w.code;
        unsigned char out16[BarcodeCommandBuilder::kSettingsCapacity];
        ASSERT_EQ(builder.settingsCommand(out16), 12);
        EXPECT_EQ(out16[11], w.dots) << w.code;
    }
    // A height of 0, set directly as the receipt does, sends no height command.
    BarcodeCommandBuilder builder;
    builder.barHeight = 0;
    unsigned char out9[BarcodeCommandBuilder::kSettingsCapacity];
    EXPECT_EQ(builder.settingsCommand(out9), 9);
}

TEST_F(BarcodeTest, OutOfRangeSettingsAreRefusedWhole) {
    openRecordingDevice();
    ASSERT_EQ(VEK_ConfiguraCodigoBarras(100, 2, 1, 0, 10), 1);
    const int refused[][5] = {
        {0, 0, 0, 0, 0},  {256, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {1, 4, 0, 0, 0},
        {1, -1, 0, 0, 0}, {1, 0, 4, 0, 0},   {1, 0, -2, 0, 0}, {1, 0, 0, 2, 0},
        {1, 0, 0, -1, 0}, {1, 0, 0, 0, 576}, {1, 0, 0, 0, -1},
    };
    for (const auto& v : refused) {
        EXPECT_EQ(ZAL_ConfiguraCodigoBarras(v[0], v[1], v[2], v[3], v[4]), 0)
            << v[0] << v[1] << v[2] << v[3] << v[4];
        const BarcodeCommandBuilder& b = *barcodeBuilder();
        EXPECT_EQ(b.barHeight, 100);
        EXPECT_EQ(b.widthCode, 2);
        EXPECT_EQ(b.hriPosition, 1);
        EXPECT_EQ(b.hriFont, 0);
        EXPECT_EQ(b.leftMargin, 10);
    }
    EXPECT_EQ(VEK_ConfiguraCodigoBarras(255, 3, 3, 1, 575), 1);
    EXPECT_EQ(VEK_ConfiguraCodigoBarras(1, 0, 0, 0, 0), 1);
}

TEST_F(BarcodeTest, WithThePortClosedSettingsWaitAndNothingIsSent) {
    RecordingDevice& device = useRecordingDevice();
    EXPECT_EQ(VEK_ConfiguraCodigoBarras(50, 1, 1, 1, 0), 0);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasEAN13("123456789012"), 0);
    EXPECT_TRUE(device.writes.empty());
    libraryState().portClosed = 0;
    EXPECT_EQ(VEK_ImprimeCodigoBarrasEAN8("1234567"), 1);
    EXPECT_EQ(device.writes.at(0).substr(0, 12), kDefaultSettings);
}

TEST_F(BarcodeTest, UpcEDataThatDoesNotFitTheBufferIsRefused) {
    RecordingDevice& device = openRecordingDevice();
    // 12 settings bytes, 3 command bytes, the data and its zero.
    std::string fits(BarcodeCommand::kCapacity - 16, '0');
    EXPECT_EQ(VEK_ImprimeCodigoBarrasUPCE(fits.c_str()), 1);
    EXPECT_EQ(device.writes.at(0).size(), static_cast<std::size_t>(BarcodeCommand::kCapacity));
    std::string tooLong = fits + "0";
    EXPECT_EQ(VEK_ImprimeCodigoBarrasUPCE(tooLong.c_str()), 0);
    std::string huge(100000, '0');
    EXPECT_EQ(VEK_ImprimeCodigoBarrasUPCE(huge.c_str()), 0);
    EXPECT_EQ(device.writes.size(), 1u);
    EXPECT_EQ(barcodeBuilder()->command.length, -1);
}

TEST_F(BarcodeTest, AFailedWriteGivesZero) {
    openRecordingDevice().failWriteNumber = 1;
    EXPECT_EQ(VEK_ImprimeCodigoBarrasCODE128("AB"), 0);
}

}  // namespace
}  // namespace quilvane::testing
