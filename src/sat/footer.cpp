// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt footer: SAT number, emission time, the access key as text and
// as two CODE128 barcodes, and the QR code; for a cancellation, first the
// same block for the cancelled sale, framed by dashed lines.
#include <algorithm>
#include <cstring>

#include "commands/barcode_builder.h"
#include "frame/library_state.h"
#include "frame/report.h"
#include "images/qr_code_bitmap.h"
#include "sat/danfe_sat.h"

namespace quilvane {
namespace {

constexpr std::size_t kSatNumberCapacity = 49;
constexpr std::size_t kDateLineCapacity = 21;
constexpr std::size_t kKeyLineCapacity = 59;
constexpr std::size_t kBuyerCapacity = 59;
constexpr std::size_t kFooterLineCapacity = 199;
constexpr std::size_t kDashedLineCapacity = 99;
constexpr std::size_t kSignatureLength = 344;
// Keys carry a three-character prefix ("CFe") before their 44 digits.
constexpr std::size_t kKeyPrefix = 3;
constexpr std::size_t kKeyDigits = 44;

constexpr unsigned kKeyAttributes = attribute::kFontB | attribute::kBold | attribute::kCentred;

std::string withoutPrefix(const std::string& key) {
    return key.size() > kKeyPrefix ? key.substr(kKeyPrefix) : std::string();
}

}  // namespace

std::string formatSatNumber(const std::string& serial) {
    std::string out;
    for (std::size_t i = 0; i < serial.size(); ++i) {
        out += serial[i];
        if (i % 3 == 2) out += '.';
    }
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out.substr(0, kSatNumberCapacity);
}

std::string formatDateTime(const std::string& dateTime) {
    // yyyymmddhhmmss laid out as DD/MM/YYYY - hh:mm:ss: each place takes
    // either the source character at its position or a character of its own.
    struct Place {
        int source;  // -1: the place holds literal
        char literal;
    };
    static constexpr Place kLayout[] = {
        {6, 0}, {7, 0},    {-1, '/'}, {4, 0},    {5, 0},    {-1, '/'}, {0, 0},
        {1, 0}, {2, 0},    {3, 0},    {-1, ' '}, {-1, '-'}, {-1, ' '}, {8, 0},
        {9, 0}, {-1, ':'}, {10, 0},   {11, 0},   {-1, ':'}, {12, 0},   {13, 0},
    };
    std::string out;
    for (const Place& place : kLayout) {
        if (place.source < 0) {
            out += place.literal;
            continue;
        }
        // The layout ends at the first place whose source is missing.
        if (static_cast<std::size_t>(place.source) >= dateTime.size()) break;
        out += dateTime[static_cast<std::size_t>(place.source)];
    }
    return out.substr(0, kDateLineCapacity);
}

std::string formatAccessKey(const std::string& key) {
    std::string digits = withoutPrefix(key);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += digits[i];
    }
    return out.substr(0, kKeyLineCapacity);
}

std::string qrCodeContent(const std::string& key, const std::string& dateTime,
                          const std::string& total, const std::string& buyer,
                          const std::string& signature) {
    return withoutPrefix(key) + "|" + dateTime + "|" + total + "|" + buyer + "|" +
           signature.substr(0, kSignatureLength);
}

void TXML2DanfeSAT::printKeyBarcodes(const std::string& key) {
    if (key.size() < kKeyDigits) return;
    // Two halves of 22 digits, each a barcode of its own: one of 44 would
    // not fit the paper. The digits are printed only in the key line.
    BarcodeCommandBuilder halves[2];
    for (int i = 0; i < 2; ++i) {
        BarcodeCommandBuilder& builder = halves[i];
        builder.barHeight = 50;
        builder.widthCode = 3;
        builder.hriPosition = 0;
        builder.hriFont = 0;
        builder.leftMargin = 0;
        builder.build(Symbology::CODE128, key.substr(i * kKeyDigits / 2, kKeyDigits / 2).c_str());
    }
    writeAttributes(attribute::kCentred);
    for (const BarcodeCommandBuilder& builder : halves) {
        if (builder.command.length > 0)
            writeBytes(builder.command.bytes.get(),
                       static_cast<std::size_t>(builder.command.length));
    }
    writeAttributes(attribute::kLeft);
}

void TXML2DanfeSAT::printQrCode(const std::string& content) {
    // The raster comes from the symbol encoded here, in memory. The BMP
    // left in the temporary directory is written through the stream of a
    // file this job created and then moved over the fixed name; nothing is
    // opened or read back by that name, so no link or file swapped in there
    // (by someone else, or by another job with the same TEMP) is written
    // through or reaches this receipt.
    QrCodeImage image;
    // Never wider than the paper a host chose.
    bool made = makeQrCodeImage(content.c_str(), image, paperWidthChosen() ? paperDots() : 0);
    if (made && !saveQrCodeImage(
                    image, temporaryPath(printerFileName("qrCodeSAT.bmp").c_str()).c_str(), true)) {
        report("Unable to open file");
        made = false;
    }
    if (made) {
        report("Largura: %d\n", image.side);
        report("Altura: %d\n", image.side);
    }
    // Nothing is drawn into a command file that could not be made.
    if (!made || !commandFile.stream()) image = QrCodeImage();
    if (!writeQrRaster(image)) made = false;
    // A receipt without its QR code is not the receipt: it is not sent.
    if (!made) outputFailed = true;
}

void TXML2DanfeSAT::printFooter(const char* kind) {
    auto line = [](const std::string& text) { return cutText(text, kFooterLineCapacity); };
    std::string serial = line("SAT No. " + formatSatNumber(elementText("ide/nserieSAT")));
    std::string cnpj = elementText("dest/CNPJ", kBuyerCapacity);
    std::string buyer = !cnpj.empty() ? cnpj : elementText("dest/CPF", kBuyerCapacity);
    std::string total = elementText("total/vCFe");
    std::string signature = elementText("ide/assinaturaQRCODE");

    if (std::strcmp(kind, kCancellationKind) == 0) {
        int columns = std::clamp(lineColumns(), 0, static_cast<int>(kDashedLineCapacity));
        std::string dashes(static_cast<std::size_t>(columns), '-');
        std::string dateTime = elementText("dEmi") + elementText("hEmi");
        std::string key = attributeOf(base, "chCanc");
        writeLine(dashes, attribute::kNormalSize);
        writeLine(serial, kKeyAttributes);
        writeLine(formatDateTime(dateTime), attribute::kCentred);
        writeLine("", attribute::kNormalSize);
        writeLine(formatAccessKey(key), kKeyAttributes);
        printKeyBarcodes(withoutPrefix(key));
        printQrCode(qrCodeContent(key, dateTime, total, buyer, signature));
        writeLine("", attribute::kNormalSize);
        writeLine(dashes, attribute::kNormalSize);
    }

    std::string dateTime = elementText("ide/dEmi") + elementText("ide/hEmi");
    std::string key = attributeOf(base, "Id");
    writeLine(serial, kKeyAttributes);
    writeLine(formatDateTime(dateTime), attribute::kCentred);
    writeLine("", attribute::kNormalSize);
    writeLine(formatAccessKey(key), kKeyAttributes);
    printKeyBarcodes(withoutPrefix(key));
    std::string content = qrCodeContent(key, dateTime, total, buyer, signature);
    writeLine("", attribute::kCentred);
    printQrCode(content);
    writeLine("", attribute::kNormalSize);
}

}  // namespace quilvane
