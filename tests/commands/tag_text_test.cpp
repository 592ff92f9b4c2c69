// SPDX-License-Identifier: LGPL-2.1-or-later
// Tagged text: the tag table and the interpreter's state rules.
#include <gtest/gtest.h>

#include <string>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

const std::string kSettings("\x1D\x48\x00\x1D\x66\x00\x1D\x68\xA2\x1D\x77\x02", 12);
const std::string kCut = std::string("\r\n\r\n\r\n\r\n") + std::string("\x1D\x56\x00", 3);

std::string b(const char* s, std::size_t n) {
    return std::string(s, n);
}

class TagTextTest : public LibraryTest {};

TEST_F(TagTextTest, TagsAndTextGiveTheirBytes) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"<b>x</b>", b("\x1B\x45\x01x\x1B\x45\x00", 7)},
        {"<c></c><n>", b("\x1B\x4D\x01\x1B\x4D\x00\x1B\x4D\x00", 9)},
        {"<s></s>", b("\x1B\x2D\x01\x1B\x2D\x00", 6)},
        {"<da></da><xl></xl>", b("\x1D\x21\x10\x1D\x21\x00\x1D\x21\x20\x1D\x21\x00", 12)},
        {"<ce>t</ce>", b("\x1B\x61\x01t\n\x1B\x61\x00", 8)},
        {"<ad></ad>", b("\x1B\x61\x02\n\x1B\x61\x00", 7)},
        {"a<I>b", "a\nb"},
        {"<g>", b("\x10\x14\x01\x00\x08", 5)},
        {"<gui>", kCut},
        // Unknown tags vanish, text after them prints.
        {"<B>x</B>", "x"},
        {"< b>x", "x"},
        // A '<' inside an open tag starts it again.
        {"<<b>x", b("\x1B\x45\x01x", 4)},
        // An unterminated tag is dropped with everything after its '<'.
        {"ok<b", "ok"},
        {"ok<", "ok"},
        // A '>' with no tag open is text and repeats no earlier tag.
        {"a>b", "a>b"},
        {"<b>a>b", b("\x1B\x45\x01"
                     "a>b",
                     6)},
        {"<code39>12>34</code39>x", kSettings +
                                        b("\x1D\x6B\x04"
                                          "12>34\0",
                                          9) +
                                        "x"},
        // Barcodes: the closing tag decides the symbology.
        {"<ean13>1234567890123</ean13>", kSettings + b("\x1D\x6B\x02"
                                                       "1234567890123\0",
                                                       17)},
        {"<ean13>12345678</code39>", kSettings + b("\x1D\x6B\x04"
                                                   "12345678\0",
                                                   12)},
        {"<code128>AB<b>CD</code128>",
         b("\x1B\x45\x01", 3) + "CD" + kSettings + b("\x1D\x6B\x49\x04{BAB\0", 9)},
        {"</upc-e>", kSettings + b("\x1D\x6B\x01\0", 4)},
        {"</ean13>", ""},
        {"<upc-a>12345678901</upc-a>", kSettings + b("\x1D\x6B\x00"
                                                     "12345678901\0",
                                                     15)},
        {"<ean8>1234567</ean8>", kSettings + b("\x1D\x6B\x03"
                                               "1234567\0",
                                               11)},
        {"<codabar>A1B</codabar>", kSettings + b("\x1D\x6B\x06"
                                                 "A1B\0",
                                                 7)},
        {"<i2of5>12</i2of5>", kSettings + b("\x1D\x6B\x05"
                                            "12\0",
                                            6)},
        {"<code128c>1234</code128c>", kSettings + b("\x1D\x6B\x49\x06{C1234\0", 11)},
        {"<code93>AB</code93>", kSettings + b("\x1D\x6B\x48\x02"
                                              "AB\0",
                                              7)},
        {"<upc-e>1</upc-e>", kSettings + b("\x1D\x6B\x01"
                                           "1\0",
                                           5)},
        {"<code39>A1</code39>", kSettings + b("\x1D\x6B\x04"
                                              "A1\0",
                                              6)},
    };
    for (const Case& c : cases) {
        RecordingDevice& device = openRecordingDevice();
        EXPECT_EQ(VEK_ImprimeTextoTag(c.text), 1) << c.text;
        EXPECT_EQ(device.allBytes(), c.bytes) << c.text;
    }
}

TEST_F(TagTextTest, TextBytesGoOneByOneAndTagCommandsAsOneWrite) {
    RecordingDevice& device = openRecordingDevice();
    EXPECT_EQ(ZAL_ImprimeTextoTag("ab<b>c"), 1);
    const std::vector<std::string> expected = {"a", "b", b("\x1B\x45\x01", 3), "c"};
    EXPECT_EQ(device.writes, expected);
}

TEST_F(TagTextTest, ClosedPortRunsNoTag) {
    RecordingDevice& device = useRecordingDevice();
    EXPECT_EQ(VEK_ImprimeTextoTag("<g>text"), 0);
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(TagTextTest, AnyFailedWriteGivesZero) {
    // The text's own byte, a tag command, and a write made by a called function.
    for (const char* text : {"abc", "<b>", "<g>", "<ean8>1234567</ean8>", "<gui>"}) {
        RecordingDevice& device = openRecordingDevice();
        device.failAllWrites = true;
        EXPECT_EQ(VEK_ImprimeTextoTag(text), 0) << text;
    }
    // The first failed write ends the text, in a run of text, at a tag's
    // command and after a called function (the cut still follows its
    // failed feed, as the cutter does).
    struct Stop {
        const char* text;
        int failingWrite;
        std::size_t writes;
    };
    for (const Stop& s :
         {Stop{"abcdef", 2, 2}, Stop{"a<b>cd", 2, 2}, Stop{"<gui>after<gui>", 1, 2}}) {
        RecordingDevice& device = openRecordingDevice();
        device.failWriteNumber = s.failingWrite;
        EXPECT_EQ(VEK_ImprimeTextoTag(s.text), 0) << s.text;
        EXPECT_EQ(device.writes.size(), s.writes) << s.text;
    }
    // Refused barcode data is no write failure.
    openRecordingDevice();
    EXPECT_EQ(VEK_ImprimeTextoTag("<ean13>1</ean13>"), 1);
    // The current device is the same object after the call.
    RecordingDevice& device = openRecordingDevice();
    VEK_ImprimeTextoTag("x");
    EXPECT_EQ(libraryState().currentDevice.get(), &device);
}

TEST_F(TagTextTest, LongTagsAndLongBarcodeDataStayInTheirBuffers) {
    RecordingDevice& device = openRecordingDevice();
    // A tag longer than its buffer matches nothing and prints nothing.
    std::string longTag = "<" + std::string(500, 'b') + ">after";
    EXPECT_EQ(VEK_ImprimeTextoTag(longTag.c_str()), 1);
    EXPECT_EQ(device.allBytes(), "after");
    // A tag that only starts like a known one after its buffer is full.
    device.writes.clear();
    std::string padded = "<b" + std::string(200, ' ') + ">x";
    VEK_ImprimeTextoTag(padded.c_str());
    EXPECT_EQ(device.allBytes(), "x");

    // 511 data bytes still fit and print; more are refused, never cut.
    device.writes.clear();
    std::string fits = "<upc-e>" + std::string(511, '1') + "</upc-e>";
    EXPECT_EQ(VEK_ImprimeTextoTag(fits.c_str()), 1);
    EXPECT_EQ(device.allBytes(), kSettings + "\x1D\x6B\x01" + std::string(511, '1') + '\0');
    device.writes.clear();
    std::string tooLong = "<upc-e>" + std::string(5000, '1') + "</upc-e>tail";
    // The dropped barcode makes the call's result 0.
    EXPECT_EQ(VEK_ImprimeTextoTag(tooLong.c_str()), 0);
    EXPECT_EQ(device.allBytes(), "tail");
}

TEST_F(TagTextTest, ADroppedBarcodeShowsInTheLog) {
    reload("GeraArqLog=1\n");
    openRecordingDevice();
    std::string tooLong = "<ean13>" + std::string(600, '7') + "</code39>";
    EXPECT_EQ(VEK_ImprimeTextoTag(tooLong.c_str()), 0);
    const std::vector<std::string> expected = {
        "Funcao: ZAL_ImprimeTextoTag, Parametro(s) " + tooLong,
        "Funcao: ZAL_ImprimeCodigoBarrasCODE39, Parametro(s) " + std::string(511, '7'),
        "Funcao: ZAL_ImprimeCodigoBarrasCODE39, Retorno: 0",
        "Funcao: ZAL_ImprimeTextoTag, Retorno: 0",
    };
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(TagTextTest, CalledFunctionsLogThemselves) {
    reload("GeraArqLog=1\n");
    openRecordingDevice();
    VEK_ImprimeTextoTag("<g>");
    const std::vector<std::string> expected = {
        "Funcao: ZAL_ImprimeTextoTag, Parametro(s) <g>",
        "Funcao: ZAL_AcionaGaveta",
        "Funcao: ZAL_AcionaGaveta, Retorno: 1",
        "Funcao: ZAL_ImprimeTextoTag, Retorno: 1",
    };
    EXPECT_EQ(logRecords(), expected);
}

}  // namespace
}  // namespace quilvane::testing
