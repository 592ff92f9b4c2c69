// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt's QR code as printed: the raster bands of the command file
// drawn back into an image and read by a real QR decoder (zbarimg).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

// The bands of one raster run, one below the other, as a PGM image with a
// white quiet zone of margin dots around it.
bool writeBandsAsImage(const std::vector<ListingEntry>& bands, const std::string& path,
                       int margin = 40) {
    if (bands.empty()) return false;
    int widthBytes = bands.front().width;
    int rows = 0;
    for (const ListingEntry& band : bands) {
        if (band.width != widthBytes) return false;
        rows += band.height;
    }
    int width = widthBytes * 8 + 2 * margin;
    int height = rows + 2 * margin;
    std::string pixels(static_cast<std::size_t>(width) * height, '\xFF');
    int top = margin;
    for (const ListingEntry& band : bands) {
        const std::string& data = band.command;
        for (int y = 0; y < band.height; ++y) {
            for (int x = 0; x < widthBytes * 8; ++x) {
                unsigned char byte = static_cast<unsigned char>(data[8 + y * widthBytes + x / 8]);
                if (byte & (0x80 >> (x % 8)))
                    pixels[static_cast<std::size_t>(top + y) * width + margin + x] = '\0';
            }
        }
        top += band.height;
    }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n" << pixels;
    return static_cast<bool>(out);
}

std::string decode(const std::string& imagePath) {
    std::string command =
        "zbarimg --raw -q -Sdisable -Sqrcode.enable '" + imagePath + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    ::pclose(pipe);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The runs of consecutive raster entries: one run per QR code.
std::vector<std::vector<ListingEntry>> rasterRuns(const std::vector<ListingEntry>& entries) {
    std::vector<std::vector<ListingEntry>> runs;
    bool inRun = false;
    for (const ListingEntry& entry : entries) {
        if (entry.kind == ListingEntry::Kind::Raster) {
            if (!inRun) runs.emplace_back();
            runs.back().push_back(entry);
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return runs;
}

class QrCodeLinuxTest : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs zbar-tools)";
    }
};

const std::string kDigits = "35240612345678000195590001234560000421234561";

std::string mixedCaseSignature(std::size_t length) {
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[(i * 37 + 11) % 64];
    return text;
}

TEST_F(QrCodeLinuxTest, TheBandsDecodeToTheExactContent) {
    std::string signature = mixedCaseSignature(400);
    receiptFor(saleDocument("<ide><dEmi>20240614</dEmi><hEmi>183205</hEmi><assinaturaQRCODE>" +
                                signature +
                                "</assinaturaQRCODE></ide>"
                                "<dest><CNPJ>98765432000110</CNPJ><CPF>12345678909</CPF></dest>"
                                "<total><vCFe>76.28</vCFe></total>",
                            "CFe" + kDigits))
        .printFooter("VENDA");
    std::vector<std::vector<ListingEntry>> runs = rasterRuns(parseCommandFile(closeAndRead()));
    ASSERT_EQ(runs.size(), 1u);
    std::string image = directory_->file("qr.pgm");
    ASSERT_TRUE(writeBandsAsImage(runs[0], image));
    EXPECT_EQ(decode(image),
              kDigits + "|20240614183205|76.28|98765432000110|" + signature.substr(0, 344));
}

TEST_F(QrCodeLinuxTest, ACancellationHasTheSaleCodeThenItsOwn) {
    std::string signature = mixedCaseSignature(344);
    std::string saleDigits = "35240612345678000195590001234560000437654325";
    receiptFor("<CFeCanc><infCFe Id=\"CFe" + kDigits + "\" chCanc=\"CFe" + saleDigits +
               "\"><dEmi>20240614</dEmi><hEmi>183205</hEmi><ide><dEmi>20240614</dEmi>"
               "<hEmi>184510</hEmi><assinaturaQRCODE>" +
               signature +
               "</assinaturaQRCODE></ide><dest/><total><vCFe>76.28</vCFe></total></infCFe>"
               "</CFeCanc>")
        .printFooter("CANCELAMENTO");
    std::vector<std::vector<ListingEntry>> runs = rasterRuns(parseCommandFile(closeAndRead()));
    ASSERT_EQ(runs.size(), 2u);
    std::string first = directory_->file("first.pgm");
    std::string second = directory_->file("second.pgm");
    ASSERT_TRUE(writeBandsAsImage(runs[0], first));
    ASSERT_TRUE(writeBandsAsImage(runs[1], second));
    EXPECT_EQ(decode(first), saleDigits + "|20240614183205|76.28||" + signature);
    EXPECT_EQ(decode(second), kDigits + "|20240614184510|76.28||" + signature);
}

// The raster bands of a sent receipt, joined.
std::string rasterOf(const std::string& sent) {
    std::string bands;
    for (const ListingEntry& entry : parseCommandFile(sent)) {
        if (entry.kind == ListingEntry::Kind::Raster) bands += entry.command;
    }
    return bands;
}

// A child's part of the test below: prints document jobs times, each
// receipt either sent with exactly the code own or, when the command file's
// name was taken by the other process at that moment, not sent at all.
// Exits 0 when every receipt was one or the other and most were sent.
[[noreturn]] void printSales(RecordingDevice& device, const std::string& document,
                             const std::string& own, int jobs) {
    std::freopen("/dev/null", "w", stdout);
    int sent = 0;
    bool wrong = false;
    for (int job = 0; job < jobs; ++job) {
        device.writes.clear();
        int result = VEK_ImprimeSAT(document.c_str(), 'F');
        if (result == 1) {
            ++sent;
            wrong |= rasterOf(device.writes.at(0)) != own;
        } else {
            wrong |= device.writes.empty() || device.writes[0] != std::string("\x1B\x21\x00", 3);
        }
    }
    ::_exit(wrong ? 1 : sent < jobs / 2 ? 2 : 0);
}

TEST_F(QrCodeLinuxTest, TwoProcessesWithOneTempEachPrintTheirOwnCode) {
    std::string signature = mixedCaseSignature(344);
    const std::string digits[2] = {kDigits, "35240612345678000195590001234560000437654325"};
    std::string documents[2];
    std::string own[2];
    for (int i = 0; i < 2; ++i) {
        documents[i] =
            writeDocument(saleDocument("<ide><dEmi>20240614</dEmi><hEmi>18320" + std::to_string(i) +
                                           "</hEmi><assinaturaQRCODE>" + signature +
                                           "</assinaturaQRCODE></ide><total><vCFe>1" +
                                           std::to_string(i) + ".00</vCFe></total>",
                                       "CFe" + digits[i]),
                          "sale" + std::to_string(i) + ".xml");
        device_->writes.clear();
        ASSERT_EQ(VEK_ImprimeSAT(documents[i].c_str(), 'F'), 1);
        std::vector<std::vector<ListingEntry>> runs =
            rasterRuns(parseCommandFile(device_->writes.at(0)));
        ASSERT_EQ(runs.size(), 1u);
        std::string image = directory_->file("sale" + std::to_string(i) + ".pgm");
        ASSERT_TRUE(writeBandsAsImage(runs[0], image));
        ASSERT_EQ(decode(image), digits[i] + "|2024061418320" + std::to_string(i) + "|1" +
                                     std::to_string(i) + ".00||" + signature);
        own[i] = rasterOf(device_->writes[0]);
    }
    std::fflush(nullptr);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) printSales(*device_, documents[i], own[i], 40);
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status)) << i;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "sale " << i;
    }
}

}  // namespace
}  // namespace quilvane::testing
