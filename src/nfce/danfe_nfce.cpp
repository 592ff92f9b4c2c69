// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading and checking the NFC-e document, the element lookup, the line
// writer over the receipt's memory buffer and the QR code raster.
#include "nfce/danfe_nfce.h"

#include <qrencode.h>

#include <algorithm>
#include <cstring>

#include "frame/library_state.h"
#include "images/raster_image.h"
#include "sat/danfe_sat.h"
#include "sat/line_commands.h"
#include "sat/printer_charset.h"
#include "sat/text_utilities.h"

namespace quilvane {
namespace {

// The printer's raster takes at most 512 rows a band, the paper 576 dots.
constexpr int kBandRows = 512;
constexpr int kPaperDots = 576;
// The manual asks for a QR code at least 25 mm wide: 200 dots at 8 a mm.
constexpr int kQrSmallestDots = 200;
constexpr int kQrModuleDots = 5;
// GS v 0 with mode 0: normal width and height.
constexpr char kRasterCommand[4] = {0x1D, 0x76, 0x30, 0x00};

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct QrRelease {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

}  // namespace

const char* refusalText(NfceRefusal refusal) {
    switch (refusal) {
        case NfceRefusal::None:
            return "";
        case NfceRefusal::NoFile:
            return "arquivo ausente, ilegivel ou XML mal formado";
        case NfceRefusal::SeveralRoots:
            return "mais de um elemento raiz";
        case NfceRefusal::NotNfe:
            return "nao e uma NF-e (nfeProc ou NFe)";
        case NfceRefusal::NoInfNFe:
            return "NFe sem infNFe";
        case NfceRefusal::AnotherModel:
            return "modelo diferente de 65";
    }
    return "";
}

NfceRefusal TXML2DanfeNFCe::load(const char* xmlPath) {
    document = std::make_unique<tinyxml2::XMLDocument>();
    nfe = infNFe = supplement = protocol = nullptr;
    if (!xmlPath || document->LoadFile(xmlPath) != tinyxml2::XML_SUCCESS ||
        document->ErrorID() != 0) {
        document.reset();
        return NfceRefusal::NoFile;
    }
    const tinyxml2::XMLElement* root = document->FirstChildElement();
    if (!root) return NfceRefusal::NotNfe;
    if (root->NextSiblingElement()) return NfceRefusal::SeveralRoots;
    const tinyxml2::XMLElement* proc = nullptr;
    if (std::strcmp(root->Name(), "nfeProc") == 0) {
        proc = root;
        nfe = root->FirstChildElement("NFe");
    } else if (std::strcmp(root->Name(), "NFe") == 0) {
        nfe = root;
    }
    if (!nfe) return NfceRefusal::NotNfe;
    // The NFe's default namespace: its own declaration, else its parent's.
    const char* space = nfe->Attribute("xmlns");
    if (!space && proc) space = proc->Attribute("xmlns");
    if (!space || std::strcmp(space, kNfeNamespace) != 0) return NfceRefusal::NotNfe;
    infNFe = nfe->FirstChildElement("infNFe");
    if (!infNFe) return NfceRefusal::NoInfNFe;
    if (text("ide/mod") != kNfceModel) return NfceRefusal::AnotherModel;
    supplement = nfe->FirstChildElement("infNFeSupl");
    protocol = proc ? find(proc, "protNFe/infProt") : nullptr;
    return NfceRefusal::None;
}

void TXML2DanfeNFCe::build() {
    output.clear();
    printHeader();
    printTitle();
    if (receiptType == 1) printItems();
    printTotals();
    printPayments();
    printFiscalMessage();
    printAccessKey();
    printConsumer();
    printIdentification();
    printQrCode();
    printTaxesAndMessage();
}

const tinyxml2::XMLElement* TXML2DanfeNFCe::find(const tinyxml2::XMLElement* from,
                                                 const char* path) {
    return TXML2DanfeSAT::findBelow(from, path);
}

std::string TXML2DanfeNFCe::textOf(const tinyxml2::XMLElement* element) {
    return printable(element ? element->GetText() : nullptr);
}

std::string TXML2DanfeNFCe::printable(const char* raw) {
    if (!raw) return "";
    std::string value = raw;
    std::size_t first = 0, last = value.size();
    while (first < last && isBlank(static_cast<unsigned char>(value[first]))) ++first;
    while (last > first && isBlank(static_cast<unsigned char>(value[last - 1]))) --last;
    // Control bytes would be printer commands: only the line ends stay.
    return blankControlBytes(value.substr(first, last - first));
}

int TXML2DanfeNFCe::columns(unsigned attributes) {
    int width = std::clamp(libraryState().lineColumns, 1, 199);
    return attributes & attribute::kDoubleWidth ? std::max(width / 2, 1) : width;
}

void TXML2DanfeNFCe::writeLine(const std::string& text, unsigned attributes) {
    output += attributeCommands(attributes);
    // One printed line: a line end inside a value would start another.
    std::string fitted = fitText(text, columns(attributes));
    for (char& c : fitted) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    output += toCodePage(fitted, receiptCodePage(), TXML2DanfeSAT::kLineBufferSize - 1);
    output += "\r\n";
    output += attributeCommands(attribute::kRestore);
}

void TXML2DanfeNFCe::writeWrapped(const std::string& text, unsigned attributes) {
    for (const std::string& line : wrapText(text, columns(attributes))) writeLine(line, attributes);
}

void TXML2DanfeNFCe::writeLabelled(const std::string& label, const std::string& value,
                                   unsigned attributes) {
    int width = columns(attributes);
    if (printedWidth(label) + 1 + printedWidth(value) <= static_cast<std::size_t>(width)) {
        writeLine(utilities.padLabelValue(label, value, width), attributes);
        return;
    }
    writeWrapped(label, attributes);
    writeLine(utilities.padLabelValue("", value, width), attributes);
}

void TXML2DanfeNFCe::writeSeparator() {
    writeLine(std::string(static_cast<std::size_t>(columns(0)), '-'),
              attribute::kNormalSize | attribute::kFontB);
}

void TXML2DanfeNFCe::writeQrCode(const std::string& content) {
    int size = 0;
    std::vector<unsigned char> grey = qrCodePixels(content, size);
    output += attributeCommands(attribute::kCentred);
    if (!grey.empty()) {
        std::vector<unsigned char> bits;
        for (int top = 0; top < size; top += kBandRows) {
            int rows = std::min(kBandRows, size - top);
            int packedWidth = (size + 31) / 32 * 32;
            int packedRows = (rows + 31) / 32 * 32;
            bits.assign(static_cast<std::size_t>(packedWidth / 8) * packedRows, 0);
            RasterImage::packBand(grey.data() + static_cast<std::size_t>(top) * size, size, rows,
                                  bits.data(), packedWidth, packedRows);
            int rowBytes = packedWidth / 8;
            const char header[4] = {
                static_cast<char>(rowBytes & 0xFF), static_cast<char>(rowBytes >> 8),
                static_cast<char>(packedRows & 0xFF), static_cast<char>(packedRows >> 8)};
            output.append(kRasterCommand, sizeof kRasterCommand);
            output.append(header, sizeof header);
            output.append(reinterpret_cast<const char*>(bits.data()), bits.size());
        }
    }
    output += attributeCommands(attribute::kLeft);
}

std::vector<unsigned char> qrCodePixels(const std::string& content, int& size) {
    size = 0;
    if (content.empty()) return {};
    // Level M, as the manual recommends; the text is taken byte for byte.
    std::unique_ptr<QRcode, QrRelease> symbol(
        QRcode_encodeString(content.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!symbol || symbol->width <= 0) return {};
    int modules = symbol->width;
    int scale = std::max(kQrModuleDots, (kQrSmallestDots + modules - 1) / modules);
    while (scale > 1 && modules * scale > kPaperDots) --scale;
    if (modules * scale > kPaperDots) return {};
    size = modules * scale;
    std::vector<unsigned char> grey(static_cast<std::size_t>(size) * size, 0xFF);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // libqrencode: the lowest bit of a module's byte is black.
            if (symbol->data[(y / scale) * modules + x / scale] & 1)
                grey[static_cast<std::size_t>(y) * size + x] = 0;
        }
    }
    return grey;
}

std::string fitText(const std::string& text, int width) {
    if (width <= 0) return "";
    return text.substr(0, pieceEnd(text, 0, static_cast<std::size_t>(width)));
}

std::vector<std::string> wrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        for (char& c : paragraph) {
            if (c == '\r') c = ' ';
        }
        std::size_t at = 0;
        do {
            std::size_t cut = pieceEnd(paragraph, at, static_cast<std::size_t>(width));
            if (cut < paragraph.size() && paragraph[cut] != ' ') {
                // Back to the last blank of the piece, when the piece has one.
                std::size_t blank = paragraph.rfind(' ', cut);
                if (blank != std::string::npos && blank > at) cut = blank;
            }
            std::string line = paragraph.substr(at, cut - at);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            at = cut;
            while (at < paragraph.size() && paragraph[at] == ' ') ++at;
        } while (at < paragraph.size());
        start = end + 1;
    }
    return lines;
}

}  // namespace quilvane
