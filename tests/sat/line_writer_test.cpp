// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt line writer: attribute commands in their fixed order, the text
// in the printer's character set, CR LF and the restore commands.
#include <gtest/gtest.h>

#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kMinimal = saleDocument("");

struct AttributeCase {
    unsigned attributes;
    std::string bytes;
};

class WriteAttributesTest : public ReceiptTest,
                            public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(WriteAttributesTest, WritesTheCommandsInTheirFixedOrder) {
    TXML2DanfeSAT& receipt = receiptFor(kMinimal);
    receipt.writeAttributes(GetParam().attributes);
    EXPECT_EQ(closeAndRead(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, WriteAttributesTest,
    ::testing::Values(
        // Bold is written on or off in every case.
        AttributeCase{0x00, std::string("\x1B\x45\x00", 3)},
        AttributeCase{0x01, std::string("\x1D\x21\x00\x1B\x45\x00", 6)},
        AttributeCase{0x02, std::string("\x1B\x4D\x01\x1B\x45\x00", 6)},
        AttributeCase{0x04, "\x1B\x45\x01"},
        AttributeCase{0x08, std::string("\x1B\x45\x00\x1D\x21\x10", 6)},
        AttributeCase{0x10, std::string("\x1B\x45\x00\x1B\x2D\x02", 6)},
        AttributeCase{0x20, std::string("\x1B\x4D\x00\x1B\x45\x00", 6)},
        AttributeCase{0x40, std::string("\x1B\x45\x00\x1B\x61\x00", 6)},
        AttributeCase{0x80, std::string("\x1B\x45\x00\x1B\x61\x02", 6)},
        AttributeCase{0x100, std::string("\x1B\x45\x00\x1B\x61\x01", 6)},
        AttributeCase{0x106, "\x1B\x4D\x01\x1B\x45\x01\x1B\x61\x01"},
        AttributeCase{0x108, std::string("\x1B\x45\x00\x1D\x21\x10\x1B\x61\x01", 9)},
        // Centred comes before left and right, whatever the bit order.
        AttributeCase{0x1FF, std::string("\x1D\x21\x00\x1B\x4D\x00\x1B\x4D\x01\x1B\x45\x01"
                                         "\x1D\x21\x10\x1B\x2D\x02\x1B\x61\x01\x1B\x61\x00"
                                         "\x1B\x61\x02",
                                         27)}),
    [](const auto& info) { return "Bits" + std::to_string(info.param.attributes); });

class WriteLineTest : public ReceiptTest {};

TEST_F(WriteLineTest, AnEmptyLineIsItsAttributesCrLfAndTheRestore) {
    receiptFor(kMinimal).writeLine("", 0x40);
    EXPECT_EQ(closeAndRead(), std::string("\x1B\x45\x00\x1B\x61\x00\x0D\x0A"
                                          "\x1D\x21\x00\x1B\x45\x00\x1B\x61\x00",
                                          17));
}

TEST_F(WriteLineTest, TheTextGoesOutInThePrinterCharacterSet) {
    receiptFor(kMinimal).writeLine("A\xC3\xA7\xC3\xA3o Ol\xC3\xA1", 0x104);
    EXPECT_EQ(closeAndRead(), lineBytes("A\x87\xC6o Ol\xA0", 0x104));
    EXPECT_EQ(lineBytes("", 0x104),
              std::string("\x1B\x45\x01\x1B\x61\x01\r\n\x1D\x21\x00\x1B\x45\x00\x1B\x61\x00", 17));
}

TEST_F(WriteLineTest, FontBStaysForTheLinesAfter) {
    TXML2DanfeSAT& receipt = receiptFor(kMinimal);
    receipt.writeLine("small", 0x102);
    receipt.writeLine("still small", 0x01);
    std::string bytes = closeAndRead();
    EXPECT_EQ(bytes, lineBytes("small", 0x102) + lineBytes("still small", 0x01));
    // Nothing in either line selects font A (ESC M 0).
    EXPECT_EQ(bytes.find(std::string("\x1B\x4D\x00", 3)), std::string::npos);
}

TEST_F(WriteLineTest, ASeparatorHasOneDashPerColumn) {
    TXML2DanfeSAT& receipt = receiptFor(kMinimal);
    receipt.writeSeparator();
    libraryState().lineColumns = 64;
    receipt.writeSeparator();
    EXPECT_EQ(closeAndRead(),
              lineBytes(std::string(48, '-'), 0x01) + lineBytes(std::string(64, '-'), 0x01));
}

TEST_F(WriteLineTest, AClosedFileIsReportedForEveryWriteAndNothingIsWritten) {
    TXML2DanfeSAT& receipt = receiptFor(kMinimal);
    closeAndRead();
    StdoutCapture output;
    receipt.writeLine("x", 0x40);
    // Bold and left, the text, CR LF, and the three restore commands.
    std::string expected;
    for (int i = 0; i < 7; ++i) expected += "Arquivo saida, fechado\n";
    EXPECT_EQ(output.text(), expected);
    EXPECT_EQ(closeAndRead(), "");
}

TEST_F(WriteLineTest, ALongTextIsCutToTheLineBuffer) {
    receiptFor(kMinimal).writeLine(std::string(3000, 'x'), 0x40);
    EXPECT_EQ(closeAndRead(), lineBytes(std::string(1023, 'x'), 0x40));
}

}  // namespace
}  // namespace quilvane::testing
