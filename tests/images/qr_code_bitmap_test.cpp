// SPDX-License-Identifier: LGPL-2.1-or-later
// QR codes written as top-down 24-bit BMP files.
#include "images/qr_code_bitmap.h"

#include <gtest/gtest.h>
#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

std::uint32_t little(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The dark modules of a symbol, row by row.
using ModuleGrid = std::vector<std::vector<bool>>;

ModuleGrid gridOf(const char* text, int caseSensitive) {
    std::unique_ptr<QRcode, void (*)(QRcode*)> symbol(
        QRcode_encodeString(text, 0, QR_ECLEVEL_L, QR_MODE_8, caseSensitive), QRcode_free);
    if (!symbol) return {};
    int w = symbol->width;
    ModuleGrid grid(w, std::vector<bool>(w));
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) grid[y][x] = symbol->data[y * w + x] & 1;
    return grid;
}

// Reads the modules back from a written file; every one of a module's 5 x 5
// pixels must be the same black or white.
ModuleGrid gridFromBitmap(const std::string& bmp, int modules) {
    const int side = 5 * modules;
    const std::size_t rowBytes = (3 * side + 3) / 4 * 4;
    ModuleGrid grid(modules, std::vector<bool>(modules));
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            std::string first = bmp.substr(54 + 5 * y * rowBytes + 15 * x, 3);
            EXPECT_TRUE(first == std::string(3, '\0') || first == std::string(3, '\xFF'));
            for (int row = 5 * y; row < 5 * y + 5; ++row)
                EXPECT_EQ(bmp.substr(54 + row * rowBytes + 15 * x, 15), std::string(15, first[0]))
                    << "module " << x << "," << y;
            grid[y][x] = first[0] == '\0';
        }
    }
    return grid;
}

// A Base64 text of 344 characters, as a 2048-bit signature is written.
std::string base64Signature() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < 342; ++i) text += kAlphabet[random() % 64];
    return text + "==";
}

class QrCodeBitmapTest : public LibraryTest {
  protected:
    int write(const std::string& text, const std::string& path) {
        StdoutCapture capture;
        int result = writeQrCodeBitmap(text.c_str(), path.c_str());
        output_ = capture.text();
        return result;
    }
    std::string output_;
};

TEST_F(QrCodeBitmapTest, Version1SymbolGivesTheHeadersOfA105PixelTopDownBitmap) {
    ASSERT_EQ(write("HELLO", "qr.bmp"), 0);
    EXPECT_EQ(output_, "");
    std::string bmp = readFile("qr.bmp");
    ASSERT_EQ(bmp.size(), 33234u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    struct Field {
        std::size_t at;
        int size;
        std::uint32_t value;
    };
    const Field fields[] = {
        {2, 4, 33234},
        {6, 2, 0},
        {8, 2, 0},
        {10, 4, 54},
        {14, 4, 40},
        {18, 4, 105},
        {22, 4, static_cast<std::uint32_t>(-105)},
        {26, 2, 1},
        {28, 2, 24},
        {30, 4, 0},
        {34, 4, 0},
        {38, 4, 0},
        {42, 4, 0},
        {46, 4, 0},
        {50, 4, 0},
    };
    for (const Field& field : fields)
        EXPECT_EQ(little(bmp, field.at, field.size), field.value) << "offset " << field.at;
    // 316-byte rows: 105 pixels and one padding byte of FF.
    for (int row = 0; row < 105; ++row) EXPECT_EQ(bmp[54 + row * 316 + 315], '\xFF') << row;
    // The finder pattern's corner touches the border.
    EXPECT_EQ(bmp.substr(54, 3), std::string(3, '\0'));
}

struct TextCase {
    const char* name;
    std::string text;
};
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ModuleMappingTest : public QrCodeBitmapTest,
                          public ::testing::WithParamInterface<TextCase> {};

TEST_P(ModuleMappingTest, EveryModuleIsFivePixelsSquareAsTheEncoderDrewIt) {
    const std::string& text = GetParam().text;
    ASSERT_EQ(write(text, "qr.bmp"), 0);
    ModuleGrid expected = gridOf(text.c_str(), 1);
    int modules = static_cast<int>(expected.size());
    ASSERT_GT(modules, 0);
    std::string bmp = readFile("qr.bmp");
    int side = 5 * modules;
    std::size_t rowBytes = (3 * side + 3) / 4 * 4;
    ASSERT_EQ(rowBytes, static_cast<std::size_t>(3 * side + 1));
    ASSERT_EQ(bmp.size(), 54 + rowBytes * side);
    EXPECT_EQ(little(bmp, 18, 4), static_cast<std::uint32_t>(side));
    EXPECT_EQ(static_cast<std::int32_t>(little(bmp, 22, 4)), -side);
    EXPECT_EQ(gridFromBitmap(bmp, modules), expected);
    for (int row = 0; row < side; ++row) ASSERT_EQ(bmp[54 + row * rowBytes + 3 * side], '\xFF');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ModuleMappingTest,
    ::testing::Values(TextCase{"Digits", "35150811111111111111591234567890001234567890"},
                      TextCase{"LowerCaseUrl",
                               "https://www.fazenda.sp.gov.br/sat/consulta?chave=abc"},
                      TextCase{"Base64Signature", base64Signature()},
                      TextCase{"HighBytes", "a\xE7\xE3o \xC9 caf\xE9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QrCodeBitmapTest, LettersKeepTheirCase) {
    const std::string text = "abc|" + base64Signature();
    ASSERT_EQ(write(text, "qr.bmp"), 0);
    ModuleGrid written =
        gridFromBitmap(readFile("qr.bmp"), static_cast<int>(gridOf(text.c_str(), 1).size()));
    EXPECT_EQ(written, gridOf(text.c_str(), 1));
    // The case-insensitive mode would have encoded the capitals instead.
    EXPECT_NE(written, gridOf(text.c_str(), 0));
}

struct NotEncodedCase {
    const char* name;
    std::string text;
};
void PrintTo(const NotEncodedCase& c, std::ostream* out) {
    *out << c.name;
}

class NotEncodedTest : public QrCodeBitmapTest,
                       public ::testing::WithParamInterface<NotEncodedCase> {};

// The names in the test's directory, sorted.
std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(NotEncodedTest, WritesNullReturnedAndLeavesThePathAlone) {
    directory_->write("qr.bmp", "old");
    EXPECT_EQ(write(GetParam().text, "qr.bmp"), -1);
    EXPECT_EQ(output_, "NULL returned");
    EXPECT_EQ(readFile("qr.bmp"), "old");
    // Nor is any file made where there was none.
    EXPECT_EQ(write(GetParam().text, "new.bmp"), -1);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"qr.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Texts, NotEncodedTest,
                         // Version 40 at level L holds 2953 bytes.
                         ::testing::Values(NotEncodedCase{"Empty", ""},
                                           NotEncodedCase{"TooLong", std::string(2954, '\xAB')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QrCodeBitmapTest, ReplacesAnExistingFileAndLeavesNoOtherFile) {
    directory_->write("qr.bmp", std::string(50000, 'x'));
    ASSERT_EQ(write("HELLO", "qr.bmp"), 0);
    EXPECT_EQ(readFile("qr.bmp").size(), 33234u);
    std::filesystem::create_directory("sub");
    ASSERT_EQ(write("HELLO", "sub/qr.bmp"), 0);
    EXPECT_EQ(readFile("sub/qr.bmp"), readFile("qr.bmp"));
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"qr.bmp", "qr.bmp", "sub"}));
}

struct UnwritableCase {
    const char* name;
    const char* path;
};
void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnwritablePathTest : public QrCodeBitmapTest,
                           public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritablePathTest, GivesZeroAndLeavesNoFile) {
    std::filesystem::create_directory("folder");
    VEK_HabilitarLog(1);
    StdoutCapture capture;
    EXPECT_EQ(VEK_GerarQRCodeArquivo(GetParam().path, "HELLO"), 0);
    EXPECT_EQ(capture.text(), "Unable to open file");
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"folder", logFiles().at(0)}));
    EXPECT_TRUE(std::filesystem::is_directory("folder"));
    EXPECT_EQ(logRecords().back(), "Funcao: ZAL_GerarQRCodeArquivo, Retorno: 0");
}

INSTANTIATE_TEST_SUITE_P(Paths, UnwritablePathTest,
                         ::testing::Values(UnwritableCase{"MissingFolder", "missing/qr.bmp"},
                                           UnwritableCase{"Folder", "folder"},
                                           UnwritableCase{"FolderWithSeparator", "folder/"},
                                           UnwritableCase{"EmptyName", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QrCodeBitmapTest, ExportWritesTheFileWithTheGateShutAndLogsPathAndText) {
    useRecordingDevice();
    VEK_HabilitarLog(1);
    EXPECT_EQ(VEK_GerarQRCodeArquivo("vek.bmp", "HELLO"), 1);
    EXPECT_EQ(ZAL_GerarQRCodeArquivo("zal.bmp", "HELLO"), 1);
    EXPECT_EQ(readFile("vek.bmp").size(), 33234u);
    EXPECT_EQ(readFile("vek.bmp"), readFile("zal.bmp"));
    std::vector<std::string> expected = {
        "Funcao: ZAL_GerarQRCodeArquivo, Parametro(s) vek.bmp, HELLO",
        "Funcao: ZAL_GerarQRCodeArquivo, Retorno: 1",
        "Funcao: ZAL_GerarQRCodeArquivo, Parametro(s) zal.bmp, HELLO",
        "Funcao: ZAL_GerarQRCodeArquivo, Retorno: 1"};
    EXPECT_EQ(logRecords(), expected);
}

TEST_F(QrCodeBitmapTest, ExportOfAnEmptyTextGivesZero) {
    StdoutCapture capture;
    EXPECT_EQ(VEK_GerarQRCodeArquivo("qr.bmp", ""), 0);
    EXPECT_EQ(capture.text(), "NULL returned");
    EXPECT_FALSE(std::filesystem::exists("qr.bmp"));
}

TEST_F(QrCodeBitmapTest, MissingArgumentsAreRefused) {
    StdoutCapture capture;
    EXPECT_EQ(VEK_GerarQRCodeArquivo("qr.bmp", nullptr), 0);
    EXPECT_EQ(VEK_GerarQRCodeArquivo(nullptr, "HELLO"), 0);
    EXPECT_EQ(capture.text(), "NULL returnedUnable to open file");
    EXPECT_FALSE(std::filesystem::exists("qr.bmp"));
}

TEST_F(QrCodeBitmapTest, TheWrittenCodePrintsThroughTheRasterPath) {
    RecordingDevice& device = openRecordingDevice();
    ASSERT_EQ(write("HELLO", "qr.bmp"), 0);
    StdoutCapture capture;
    EXPECT_EQ(VEK_ImprimeBitmap("qr.bmp"), 1);
    EXPECT_EQ(capture.text(), "Largura: 105\nAltura: 105\n");
    ASSERT_EQ(device.writes.size(), 3u);
    EXPECT_EQ(device.writes[1], std::string("\x10\x00\x80\x00", 4));
    // The top-left module is dark: the first five dots of the first row.
    EXPECT_EQ(static_cast<unsigned char>(device.writes[2][0]) & 0xF8, 0xF8);
}

}  // namespace
}  // namespace quilvane::testing
