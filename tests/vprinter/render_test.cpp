// SPDX-License-Identifier: LGPL-2.1-or-later
// What the printer draws: receipt files, PNG pixels, and symbols that a
// real barcode reader decodes back to the data that was sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "receipt_output.h"
#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::vprinter {
namespace {

using testing::decodePng;
using testing::haveZbarimg;
using testing::readFile;
using testing::readSymbols;
using testing::ScratchDirectory;

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

std::string qrCode(const std::string& data, int moduleSize = 6) {
    std::size_t k = data.size() + 3;
    return b({0x1B,
              0x61,
              0x01,
              0x1D,
              0x28,
              0x6B,
              0x03,
              0x00,
              0x31,
              0x43,
              moduleSize,
              0x1D,
              0x28,
              0x6B,
              0x03,
              0x00,
              0x31,
              0x45,
              0x31,
              0x1D,
              0x28,
              0x6B,
              0x04,
              0x00,
              0x31,
              0x41,
              0x32,
              0x00,
              0x1D,
              0x28,
              0x6B,
              0x03,
              0x00,
              0x31,
              0x52,
              0x30,
              0x1D,
              0x28,
              0x6B,
              static_cast<int>(k & 0xFF),
              static_cast<int>(k >> 8),
              0x31,
              0x50,
              0x30}) +
           data + b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x1B, 0x61, 0x00});
}

// The receipts of the bytes, written into the directory.
std::vector<Receipt> render(const std::string& bytes, const ScratchDirectory& directory) {
    VirtualPrinter printer;
    printer.receive(bytes);
    printer.finish();
    auto receipts = printer.receipts();
    for (const Receipt& receipt : receipts) {
        std::string error;
        EXPECT_TRUE(writeReceipt(receipt, directory.path(), &error)) << error;
    }
    return receipts;
}

TEST(Render, WritesTheThreeFilesOfEachReceipt) {
    ScratchDirectory directory;
    std::string bytes = b({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01}) + "LOJA EXEMPLO\n" +
                        b({0x1B, 0x45, 0x00, 0x1B, 0x61, 0x00}) + "P" + b({0xC6}) + "o de a" +
                        b({0x87, 0xA3}) + "car   R$ 4,50\n" + b({0x10, 0x14, 0x01, 0x00, 0x08}) +
                        "\r\n\r\n" + b({0x1D, 0x56, 0x00}) + "second\n";
    auto receipts = render(bytes, directory);
    ASSERT_EQ(receipts.size(), 2u);
    auto files = receiptFiles(directory.path(), 1);
    EXPECT_EQ(readFile(files.text),
              std::string(18, ' ') + "LOJA EXEMPLO\nPão de açúcar   R$ 4,50\n\n\n");
    std::string events = readFile(files.events);
    EXPECT_NE(
        events.find(R"({"type":"drawer","name":"DLE DC4","pin":"2","on_ms":"800","off_ms":"800"})"),
        std::string::npos);
    EXPECT_NE(events.find(R"({"type":"cut","mode":"full"})"), std::string::npos);
    EXPECT_EQ(readFile(receiptFiles(directory.path(), 2).text), "second\n");

    // The paper: 576 dots and the white margins around them; two lines of
    // 30 dots, two empty ones.
    auto image = decodePng(files.png);
    EXPECT_EQ(image.width, 576 + 2 * kPaperSideMargin);
    EXPECT_EQ(image.height, 4 * 30 + 2 * kPaperEndMargin);
    for (int x = 0; x < image.width; ++x) {
        EXPECT_EQ(image.at(x, 0), 255);
        EXPECT_EQ(image.at(x, image.height - 1), 255);
    }
    // The centred bold title has ink only around the middle of the paper.
    int left = image.width, right = -1;
    for (int y = kPaperEndMargin; y < kPaperEndMargin + 24; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    int middle = kPaperSideMargin + 288;
    EXPECT_NEAR((left + right) / 2, middle, 6);
    EXPECT_NEAR(right - left, 12 * 12, 12);
}

TEST(Render, RasterImagesLandDotForDot) {
    // A 16 x 2 band: the first row black on its left half, the second all black,
    // printed at the left, then doubled in width and height.
    std::string band = b({0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0xFF, 0x00, 0xFF, 0xFF});
    std::string doubled = band;
    doubled[3] = 3;
    VirtualPrinter printer;
    printer.receive(band + doubled);
    printer.finish();
    auto receipts = printer.receipts();
    const Paper& paper = receipts.at(0).paper;
    ASSERT_EQ(paper.height, 2 + 4);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(paper.at(x, 0), x < 8) << x;
        EXPECT_TRUE(paper.at(x, 1)) << x;
    }
    EXPECT_FALSE(paper.at(16, 1));
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(paper.at(x, 2), x < 16) << x;
        EXPECT_EQ(paper.at(x, 3), x < 16) << x;
        EXPECT_TRUE(paper.at(x, 5)) << x;
    }
    EXPECT_EQ(receipts.at(0).textRendering(), "[image 16x2]\n[image 16x2]\n");
}

TEST(Render, ColumnImagesAndGraphicsStoreAndPrint) {
    // ESC * 33 with two columns: the first all black, the second the top dot only.
    std::string columns =
        b({0x1B, 0x2A, 0x21, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00}) + "\n";
    // GS ( L store of an 8 x 2 image, then its print, centred.
    std::string graphics =
        b({0x1B, 0x61, 0x01, 0x1D, 0x28, 0x4C, 0x0C, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31,
           0x08, 0x00, 0x02, 0x00, 0xF0, 0x0F, 0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
    VirtualPrinter printer;
    printer.receive(b({0x1B, 0x33, 0x18}) + columns + graphics);
    printer.finish();
    auto receipts = printer.receipts();
    const Paper& paper = receipts.at(0).paper;
    ASSERT_EQ(paper.height, 24 + 2);
    for (int y = 0; y < 24; ++y) {
        EXPECT_TRUE(paper.at(0, y));
        EXPECT_EQ(paper.at(1, y), y == 0);
    }
    int left = 288 - 4;
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(paper.at(left + x, 24), x < 4) << x;
        EXPECT_EQ(paper.at(left + x, 25), x >= 4) << x;
    }
}

struct SymbologyCase {
    const char* name;
    int m;
    std::string data;
    const char* zbarName;
    std::string decoded;
};

// Every GS k function, in its zero-terminated form where it has one and in
// its counted form, as a reader decodes it.
const SymbologyCase kSymbologies[] = {
    {"UpcA", 0, "01234567890", "upca", "012345678905"},
    {"UpcACounted", 65, "012345678905", "upca", "012345678905"},
    {"UpcE", 1, "0123456", "upce", "01234565"},
    // UPC-E sent in its UPC-A form, 11 or 12 digits, one case per
    // zero-suppression rule.
    {"UpcEFromUpcAManufacturerEndingIn000", 1, "01200000345", "upce", "01234505"},
    {"UpcEFromUpcAWithCheckDigit", 66, "012000003455", "upce", "01234505"},
    {"UpcEFromUpcAManufacturerEndingIn00", 1, "01230000045", "upce", "01234531"},
    {"UpcEFromUpcAManufacturerEndingIn0", 1, "01234000005", "upce", "01234543"},
    {"UpcEFromUpcAItem5To9", 66, "01234500007", "upce", "01234572"},
    {"Ean13", 2, "789123456789", "ean13", "7891234567895"},
    {"Ean13Counted", 67, "7891234567895", "ean13", "7891234567895"},
    {"Ean13WithCheckDigit", 2, "7891234567895", "ean13", "7891234567895"},
    {"Ean8", 3, "1234567", "ean8", "12345670"},
    {"Code39", 4, "ABC-123", "code39", "ABC-123"},
    {"Itf", 5, "1234567890", "i25", "1234567890"},
    {"Codabar", 6, "A40156B", "codabar", "A40156B"},
    {"Code39Counted", 69, "QUILVANE", "code39", "QUILVANE"},
    {"Code93", 72, "Abc-93", "code93", "Abc-93"},
    {"Code128B", 73, "{BQuilvane 128", "code128", "Quilvane 128"},
    {"Code128C", 73, std::string("{C") + b({12, 34, 56, 78}), "code128", "12345678"},
    {"Code128Mixed", 73, std::string("{BNo.{C") + b({20, 24, 0}), "code128", "No.202400"},
};

class Symbologies : public ::testing::TestWithParam<SymbologyCase> {};

TEST_P(Symbologies, DecodeToTheirData) {
    if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    const SymbologyCase& c = GetParam();
    std::string command =
        b({0x1D, 0x48, 0x02, 0x1D, 0x68, 0x50, 0x1D, 0x77, 0x02, 0x1D, 0x6B, c.m});
    if (c.m >= 65)
        command += static_cast<char>(c.data.size()) + c.data;
    else
        command += c.data + std::string(1, '\0');
    ScratchDirectory directory;
    auto receipts = render(b({0x1B, 0x61, 0x01}) + command, directory);
    ASSERT_EQ(receipts.size(), 1u);
    for (const Event& e : receipts[0].events) EXPECT_NE(e.type, "refused") << e.json();
    EXPECT_EQ(readSymbols(receiptFiles(directory.path(), 1).png, c.zbarName),
              std::vector<std::string>{c.decoded});
    // The human-readable text below the bars.
    EXPECT_EQ(receipts[0].text.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(GsK, Symbologies, ::testing::ValuesIn(kSymbologies),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    int m;
    std::string data;
    const char* reason;
};

// Data the printer does not take, and the reason its event gives.
const RefusedCase kRefused[] = {
    {"UpcEWithoutAZeroSuppression", 1, "01234567890",
     "UPC-A 01234567890 has no UPC-E form: its zeros cannot be suppressed"},
    {"UpcEFromUpcANumberSystem1", 66, "11200000345",
     "UPC-E in its UPC-A form starts with 0, not 1"},
    {"UpcEFromUpcAWrongCheckDigit", 66, "012000003450",
     "UPC-E check digit 0 does not match the data (5)"},
    {"UpcEWrongCheckDigit", 66, "01234500", "UPC-E check digit 0 does not match the data (5)"},
    {"UpcENineDigits", 66, "012345678", "UPC-E does not take 9 characters"},
    {"UpcEThirteenDigits", 66, "0123456789012", "UPC-E does not take 13 characters"},
    {"Ean13WrongCheckDigit", 2, "7891234567890", "EAN13 check digit 0 does not match the data (5)"},
    {"Ean8WrongCheckDigit", 68, "12345678", "EAN8 check digit 8 does not match the data (0)"},
    {"UpcAWrongCheckDigit", 65, "012345678901", "UPC-A check digit 1 does not match the data (5)"},
    {"Ean13Letters", 67, "78912345678A", "EAN13 does not take the character 65"},
    {"Code93HighByte", 72, "Ab\xC3\xA7", "CODE93 takes bytes 00 to 7F, not 195"},
    {"ItfOddLength", 70, "123", "ITF takes an even number of digits"},
};

class RefusedSymbols : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSymbols, SayWhy) {
    const RefusedCase& c = GetParam();
    std::string command = b({0x1D, 0x6B, c.m});
    if (c.m >= 65)
        command += static_cast<char>(c.data.size()) + c.data;
    else
        command += c.data + std::string(1, '\0');
    VirtualPrinter printer;
    printer.receive(command);
    printer.finish();
    auto receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    std::vector<std::string> reasons;
    for (const Event& e : receipts[0].events)
        if (e.type == "refused") reasons.push_back(e.field("reason"));
    EXPECT_EQ(reasons, std::vector<std::string>{c.reason});
    EXPECT_TRUE(receipts[0].text.empty());
}

INSTANTIATE_TEST_SUITE_P(GsK, RefusedSymbols, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Render, QrCodeWithLowerCaseLettersDecodes) {
    if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    std::string data = "https://www.fazenda.sp.gov.br/sat/consulta?chave=abc|20240105093007|12,50";
    ScratchDirectory directory;
    auto receipts = render(qrCode(data) + "\n", directory);
    EXPECT_EQ(readSymbols(receiptFiles(directory.path(), 1).png, "qrcode"),
              std::vector<std::string>{data});
    EXPECT_EQ(receipts.at(0).text.at(0), "[QR " + data + "]");
}

// ImageMagick, which zbarimg reads images with, refuses images over 16,000
// rows by its default policy; a private policy lifts that for one test.
class LongImagePolicy {
  public:
    explicit LongImagePolicy(const ScratchDirectory& directory) {
        std::ofstream(directory.file("policy.xml"))
            << "<policymap>\n"
               "  <policy domain=\"resource\" name=\"width\" value=\"1MP\"/>\n"
               "  <policy domain=\"resource\" name=\"height\" value=\"1MP\"/>\n"
               "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
               "</policymap>\n";
        const char* old = std::getenv("MAGICK_CONFIGURE_PATH");
        if (old) old_ = old;
        hadOld_ = old != nullptr;
        ::setenv("MAGICK_CONFIGURE_PATH", directory.path().c_str(), 1);
    }
    ~LongImagePolicy() {
        if (hadOld_)
            ::setenv("MAGICK_CONFIGURE_PATH", old_.c_str(), 1);
        else
            ::unsetenv("MAGICK_CONFIGURE_PATH");
    }

  private:
    std::string old_;
    bool hadOld_ = false;
};

// A sale of 2,000 lines, far longer than 4 m of paper, ending in its QR
// code: drawn whole, a bit a dot, and the QR code reads back.
TEST(Render, ALongReceiptIsDrawnWholeAndItsQrCodeReads) {
    if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    std::string bytes;
    for (int i = 1; i <= 2000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%04d PRODUTO DE TESTE      1 UN x 9,99   9,99\n", i);
        bytes += line;
    }
    std::string data = "https://www.fazenda.sp.gov.br/sat/consulta?chave=35230512345678000199|2000";
    bytes += qrCode(data, 4) + b({0x1D, 0x56, 0x00});
    ScratchDirectory directory;
    auto receipts = render(bytes, directory);
    ASSERT_EQ(receipts.size(), 1u);
    const Receipt& receipt = receipts[0];
    for (const Event& e : receipt.events) EXPECT_NE(e.type, "paper-limit") << e.json();
    ASSERT_EQ(receipt.text.size(), 2001u);
    EXPECT_EQ(receipt.text.back(), "[QR " + data + "]");
    EXPECT_GT(receipt.paper.height, 2000 * 30);
    EXPECT_EQ(receipt.paper.bits.size(), std::size_t(576 / 8) * receipt.paper.height);
    LongImagePolicy policy(directory);
    EXPECT_EQ(readSymbols(receiptFiles(directory.path(), 1).png, "qrcode"),
              std::vector<std::string>{data});
}

// A whole roll is the longest receipt: what comes after it is left off.
TEST(Render, AReceiptEndsAtAWholeRoll) {
    VirtualPrinter printer;
    // Raster bands of 1 byte by 60,000 rows: eleven are more than a roll.
    std::string band =
        b({0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x60, 0xEA}) + std::string(60000, '\x80');
    for (int i = 0; i < 11; ++i) printer.receive(band);
    printer.finish();
    auto receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    const Receipt& receipt = receipts[0];
    EXPECT_EQ(receipt.paper.height, Page::kMaxHeight);
    EXPECT_EQ(Page::kMaxHeight, 640000);
    EXPECT_TRUE(receipt.paper.at(0, Page::kMaxHeight - 1));
    int limits = 0;
    for (const Event& e : receipt.events) limits += e.type == "paper-limit";
    EXPECT_EQ(limits, 1);
}

TEST(Render, QrModuleSizeAndLevelChangeTheSymbol) {
    auto width = [](const std::string& bytes) {
        VirtualPrinter printer;
        printer.receive(bytes);
        printer.finish();
        return printer.receipts().at(0).paper.height;
    };
    std::string data = "quilvane";
    int three = width(qrCode(data, 3));
    EXPECT_EQ(width(qrCode(data, 6)), 2 * three);
    // Level H needs more modules than level M for the same data.
    std::string high = qrCode(data, 3);
    high[18] = 0x33;
    EXPECT_GT(width(high), three);
}

TEST(Render, Pdf417IsDrawnFromTheStoredData) {
    // The sequence of the library's PDF417 function.
    std::string data = "PDF417 quilvane";
    std::size_t k = data.size() + 3;
    std::string bytes =
        b({0x1B, 0x61, 0x01, 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x43,
           0x03, 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x45, 0x31, 0x1D,
           0x28, 0x6B, 0x04, 0x00, 0x30, 0x41, 0x32, 0x00, 0x1D, 0x28,
           0x6B, 0x03, 0x00, 0x30, 0x52, 0x30, 0x1D, 0x28, 0x6B, static_cast<int>(k),
           0x00, 0x30, 0x50, 0x30}) +
        data + b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30, 0x1B, 0x61, 0x00});
    VirtualPrinter printer;
    printer.receive(bytes);
    printer.finish();
    auto receipts = printer.receipts();
    const Receipt& receipt = receipts.at(0);
    EXPECT_EQ(receipt.textRendering(), "[PDF417 " + data + "]\n");
    EXPECT_GT(receipt.paper.height, 0);
    // Module width 3, rows three modules high.
    EXPECT_EQ(receipt.paper.height % 9, 0);
    // The error correction command the library sends lacks its level byte and
    // 50 columns is out of range: the printer ignores both and says so.
    int ignored = 0;
    for (const Event& e : receipt.events) ignored += e.type == "ignored";
    EXPECT_EQ(ignored, 3);  // those two and the size information request
}

// No input crashes the printer or makes it hang: random bytes, and random
// bytes rich in command introducers, fed in random pieces.
TEST(Render, SurvivesRandomBytes) {
    std::mt19937 random(20240105);
    const unsigned char alphabet[] = {0x1B, 0x1D, 0x10, 0x1C, 0x0A, 0x00, '(',  'k',  'L',  'v',
                                      '0',  '*',  '8',  'V',  '!',  0x04, 0x14, 0x31, 0x30, 0x50,
                                      0x51, 0x70, 0x32, 0x49, 0x41, 0xFF, 0x01, 0x02};
    for (int round = 0; round < 300; ++round) {
        VirtualPrinter printer;
        std::string bytes(1 + random() % 4096, '\0');
        bool commandRich = round % 2 == 0;
        for (char& c : bytes)
            c = static_cast<char>(commandRich && random() % 3 ? alphabet[random() % sizeof alphabet]
                                                              : random() % 256);
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t n = 1 + random() % 64;
            printer.receive(bytes.substr(at, n));
            at += n;
        }
        printer.finish();
        for (const Receipt& receipt : printer.receipts()) {
            EXPECT_EQ(receipt.paper.width, 576);
            EXPECT_FALSE(encodePng(receipt.paper).empty());
        }
    }
}

}  // namespace
}  // namespace quilvane::vprinter
