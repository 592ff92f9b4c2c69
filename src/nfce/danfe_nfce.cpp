// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading and checking the NFC-e document, the lines as the DANFE lays them
// out, and the QR code's size.
#include "nfce/danfe_nfce.h"

#include <algorithm>
#include <cstring>

#include "frame/library_state.h"
#include "images/qr_code_bitmap.h"

namespace quilvane {
namespace {

// The manual asks for a QR code at least 25 mm wide: 200 dots at 8 a mm; the
// paper is 576 dots wide.
constexpr QrCodeLayout kQrLayout = {QrCodeLayout::Level::Medium, 5, 200, 576};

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
    nfe = supplement = protocol = nullptr;
    switch (loadDocument(xmlPath)) {
        case DocumentLoad::Loaded:
            break;
        case DocumentLoad::Unreadable:
            return NfceRefusal::NoFile;
        case DocumentLoad::NoRoot:
            return NfceRefusal::NotNfe;
        case DocumentLoad::SeveralRoots:
            return NfceRefusal::SeveralRoots;
    }
    const tinyxml2::XMLElement* root = document->RootElement();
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
    base = nfe->FirstChildElement("infNFe");
    if (!base) return NfceRefusal::NoInfNFe;
    if (elementText("ide/mod") != kNfceModel) return NfceRefusal::AnotherModel;
    supplement = nfe->FirstChildElement("infNFeSupl");
    protocol = proc ? findBelow(proc, "protNFe/infProt") : nullptr;
    return NfceRefusal::None;
}

void TXML2DanfeNFCe::build() {
    output.bytes.clear();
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

int TXML2DanfeNFCe::columns(unsigned attributes) {
    int width = std::clamp(libraryState().lineColumns, 1, 199);
    return attributes & attribute::kDoubleWidth ? std::max(width / 2, 1) : width;
}

void TXML2DanfeNFCe::writeLine(const std::string& text, unsigned attributes) {
    // One printed line: a line end inside a value would start another.
    std::string fitted = fitText(text, columns(attributes));
    for (char& c : fitted) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    ReceiptWriter::writeLine(fitted, attributes);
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
    QrCodeImage image;
    if (!content.empty()) drawQrCode(content.c_str(), kQrLayout, image);
    writeQrRaster(image);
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
