// SPDX-License-Identifier: LGPL-2.1-or-later
// The two paper rolls: the program's --paper 58 draws on 384 dots, centres
// on them and cuts what passes their edge, while 80 mm (the default) stays
// as it always was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "receipt_output.h"
#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::vprinter {
namespace {

using testing::decodePng;
using testing::GreyImage;
using testing::readFile;
using testing::ScratchDirectory;

// A centred word, then a raster image of 80 bytes a row (640 dots, wider
// than either roll) and 8 rows, all black; a full cut.
std::string job() {
    std::string image = std::string("\x1dv0\x00\x50\x00\x08\x00", 8) + std::string(80 * 8, '\xff');
    return std::string(
               "\x1b"
               "a\x01",
               3) +
           "centro\n" +
           std::string(
               "\x1b"
               "a\x00",
               3) +
           image + std::string("\x1dV\x00", 3);
}

// Runs quilvane-vprinter render on the job with the extra arguments into
// directory/out; the exit status.
int renderJob(const ScratchDirectory& directory, const std::string& arguments) {
    {
        std::ofstream file(directory.file("job.bin"), std::ios::binary);
        file << job();
    }
    std::string command = std::string(QUILVANE_VPRINTER_PROGRAM) + " render " +
                          directory.file("job.bin") + " -o " + directory.file("out") + " " +
                          arguments + " >/dev/null 2>" + directory.file("err");
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The leftmost and rightmost inked columns of the image's rows from top to
// bottom; right is -1 when they have no ink.
struct Ink {
    int left, right;
};
Ink inkOf(const GreyImage& image, int top, int bottom) {
    Ink ink{image.width, -1};
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

struct PaperCase {
    const char* name;
    const char* arguments;
    int dots;
    int columns;  // of font A
};

class Paper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(Paper, DrawsCentresAndCutsOnTheRollsWidth) {
    const PaperCase& c = GetParam();
    ScratchDirectory directory;
    ASSERT_EQ(renderJob(directory, c.arguments), 0) << readFile(directory.file("err"));
    ReceiptFiles files = receiptFiles(directory.file("out"), 1);
    GreyImage image = decodePng(files.png);
    ASSERT_EQ(image.width, c.dots + 2 * kPaperSideMargin);
    // The word, 6 characters of 12 dots, centred on the roll.
    Ink word = inkOf(image, kPaperEndMargin, kPaperEndMargin + 24);
    ASSERT_GE(word.right, 0);
    EXPECT_NEAR((word.left + word.right) / 2, kPaperSideMargin + c.dots / 2, 6);
    // The image, wider than the paper, is cut at the paper's edge: ink on
    // every dot of the roll, none in its margins.
    Ink band = inkOf(image, kPaperEndMargin + 30, kPaperEndMargin + 38);
    EXPECT_EQ(band.left, kPaperSideMargin);
    EXPECT_EQ(band.right, kPaperSideMargin + c.dots - 1);
    EXPECT_EQ(readFile(files.text), std::string(static_cast<std::size_t>(c.columns - 6) / 2, ' ') +
                                        "centro\n[image 640x8]\n");
}

INSTANTIATE_TEST_SUITE_P(Rolls, Paper,
                         ::testing::Values(PaperCase{"Default", "", 576, 48},
                                           PaperCase{"Paper80", "--paper 80", 576, 48},
                                           PaperCase{"Paper58", "--paper 58", 384, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// --paper 80 is the printer of before: the same files, byte for byte, as
// without the option.
TEST(PaperProgram, EightyMillimetresIsTheDefault) {
    ScratchDirectory plain, eighty;
    ASSERT_EQ(renderJob(plain, ""), 0);
    ASSERT_EQ(renderJob(eighty, "--paper 80"), 0);
    ReceiptFiles a = receiptFiles(plain.file("out"), 1), b = receiptFiles(eighty.file("out"), 1);
    EXPECT_EQ(readFile(a.png), readFile(b.png));
    EXPECT_EQ(readFile(a.text), readFile(b.text));
    EXPECT_EQ(readFile(a.events), readFile(b.events));
}

TEST(PaperProgram, RefusesAWidthItDoesNotTake) {
    ScratchDirectory directory;
    int status = renderJob(directory, "--paper 76");
    EXPECT_GE(status, 100) << readFile(directory.file("err"));
    EXPECT_NE(readFile(directory.file("err")).find("--paper"), std::string::npos);
}

// The live view shows the receipt not yet cut on the roll's width too.
TEST(PaperPrinter, TheOpenReceiptHasTheRollsWidth) {
    VirtualPrinter printer(kPaper58Dots);
    printer.receive(std::string(40, 'x') + "\n");
    Receipt open;
    ASSERT_TRUE(printer.openReceipt(&open, true));
    EXPECT_EQ(open.paper.width, 384);
    EXPECT_EQ(open.text, (std::vector<std::string>{std::string(32, 'x'), std::string(8, 'x')}));
}

}  // namespace
}  // namespace quilvane::vprinter
