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

// The manual asks for a QR code at least 25 mm wide: 200 dots at 8 a mm; it
// is never wider than the paper.
QrCodeLayout qrLayout() {
    return {QrCodeLayout::Level::Medium, 5, 200, paperDots()};
}

// A printer whose model prints 64 columns on its 80 mm paper.
bool isWidePrinter() {
    return paperDots() == 576 && libraryState().lineColumns >= 64;
}

// "NFe" and the 44 digits of the access key.
bool isAccessKey(const std::string& id) {
    if (id.size() != 47 || id.compare(0, 3, "NFe") != 0) return false;
    for (std::size_t i = 3; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
    }
    return true;
}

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
        case NfceRefusal::TooLarge:
            return "arquivo maior que 16 MiB";
        case NfceRefusal::NoKey:
            return "infNFe sem a chave de acesso (Id)";
        case NfceRefusal::NoQrCode:
            return "sem infNFeSupl/qrCode";
        case NfceRefusal::QrCodeFailed:
            return "qrCode nao cabe em um QR Code";
        case NfceRefusal::Denied:
            return "uso denegado";
        case NfceRefusal::BadAmount:
            return "valor que nao e um numero decimal";
    }
    return "";
}

NfceRefusal TXML2DanfeNFCe::load(const char* xmlPath) {
    nfe = supplement = protocol = nullptr;
    authorised = false;
    qrCode = QrCodeImage();
    refusalDetail.clear();
    switch (loadDocument(xmlPath, kMostNfceBytes)) {
        case DocumentLoad::Loaded:
            break;
        case DocumentLoad::Unreadable:
            return NfceRefusal::NoFile;
        case DocumentLoad::NoRoot:
            return NfceRefusal::NotNfe;
        case DocumentLoad::SeveralRoots:
            return NfceRefusal::SeveralRoots;
        case DocumentLoad::TooLarge:
            return NfceRefusal::TooLarge;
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
    if (!isAccessKey(attributeOf(base, "Id"))) return NfceRefusal::NoKey;
    supplement = nfe->FirstChildElement("infNFeSupl");
    std::string content = textOf(findBelow(supplement, "qrCode"));
    if (content.empty()) return NfceRefusal::NoQrCode;
    protocol = proc ? findBelow(proc, "protNFe/infProt") : nullptr;
    if (NfceRefusal refusal = checkProtocol(); refusal != NfceRefusal::None) return refusal;
    if (NfceRefusal refusal = checkAmounts(); refusal != NfceRefusal::None) return refusal;
    // The QR code is required: a content no symbol holds refuses the
    // document rather than printing it without one.
    if (drawQrCode(content.c_str(), qrLayout(), qrCode) != QrCodeOutcome::Made)
        return NfceRefusal::QrCodeFailed;
    return NfceRefusal::None;
}

NfceRefusal TXML2DanfeNFCe::checkProtocol() {
    std::string status = textOf(findBelow(protocol, "cStat"));
    // 100 authorised, 150 authorised out of time; the 110 and 30x statuses
    // deny the use: such a document is no receipt to hand a consumer.
    authorised = status == "100" || status == "150";
    for (const char* denied : {"110", "301", "302", "303"}) {
        if (status != denied) continue;
        refusalDetail = "cStat " + status + " - " + textOf(findBelow(protocol, "xMotivo"), 255);
        return NfceRefusal::Denied;
    }
    return NfceRefusal::None;
}

NfceRefusal TXML2DanfeNFCe::checkAmounts() {
    struct Amount {
        const char* path;
        const AmountForm* form;
    };
    static constexpr Amount kItemAmounts[] = {
        {"prod/qCom", &kQuantityForm}, {"prod/vUnCom", &kUnitValueForm},
        {"prod/vProd", &kValueForm},   {"prod/vDesc", &kValueForm},
        {"prod/vFrete", &kValueForm},  {"prod/vSeg", &kValueForm},
        {"prod/vOutro", &kValueForm},
    };
    static constexpr const char* kTotals[] = {"vProd",  "vDesc", "vFrete",  "vSeg",
                                              "vOutro", "vNF",   "vTotTrib"};
    auto check = [&](const tinyxml2::XMLElement* from, const char* path, const AmountForm& form) {
        std::string text = textOf(findBelow(from, path));
        if (isAmount(text, form)) return true;
        refusalDetail = std::string(path) + ": " + cutText(text, 60);
        return false;
    };
    for (const tinyxml2::XMLElement* det = base->FirstChildElement("det"); det;
         det = det->NextSiblingElement("det")) {
        for (const Amount& amount : kItemAmounts) {
            if (!check(det, amount.path, *amount.form)) return NfceRefusal::BadAmount;
        }
    }
    const tinyxml2::XMLElement* totals = findElement("total/ICMSTot");
    for (const char* name : kTotals) {
        if (!check(totals, name, kValueForm)) return NfceRefusal::BadAmount;
    }
    for (const tinyxml2::XMLElement* pag = base->FirstChildElement("pag"); pag;
         pag = pag->NextSiblingElement("pag")) {
        if (!check(pag, "vPag", kValueForm) || !check(pag, "vTroco", kValueForm))
            return NfceRefusal::BadAmount;
        for (const tinyxml2::XMLElement* detail = pag->FirstChildElement("detPag"); detail;
             detail = detail->NextSiblingElement("detPag")) {
            if (!check(detail, "vPag", kValueForm)) return NfceRefusal::BadAmount;
        }
    }
    return NfceRefusal::None;
}

void TXML2DanfeNFCe::chooseFonts() {
    using namespace attribute;
    if (isWidePrinter()) {
        textFont = figureFont = fineFont = kFontB;
        return;
    }
    textFont = kFontA;
    figureFont = paperDots() == 384 ? kFontB : kFontA;
    fineFont = kFontB;
}

void TXML2DanfeNFCe::build() {
    output.bytes.clear();
    chooseFonts();
    printHeader();
    printContingency();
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
    int width = paperColumns(attributes & attribute::kFontB ? PaperFont::B : PaperFont::A);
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

void TXML2DanfeNFCe::writeWrapped(const std::string& text, unsigned attributes, LineBreaks breaks) {
    for (const std::string& line : wrapText(text, columns(attributes), breaks))
        writeLine(line, attributes);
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
    // In the figures' font, so that the rules end where the amounts do.
    writeLine(std::string(static_cast<std::size_t>(columns(figureFont)), '-'),
              attribute::kNormalSize | figureFont);
}

void TXML2DanfeNFCe::writeQrCode() {
    writeQrRaster(centredInBands(qrCode));
}

QrCodeImage centredInBands(const QrCodeImage& image) {
    if (image.side <= 0) return image;
    QrCodeImage out;
    // RasterImage packs rows and columns to multiples of 32 dots.
    out.side = (image.side + 31) / 32 * 32;
    std::size_t side = static_cast<std::size_t>(out.side);
    out.grey.assign(side * side, 255);
    std::size_t offset = static_cast<std::size_t>(out.side - image.side) / 2;
    std::size_t inner = static_cast<std::size_t>(image.side);
    for (std::size_t row = 0; row < inner; ++row) {
        std::copy_n(image.grey.begin() + static_cast<std::ptrdiff_t>(row * inner), inner,
                    out.grey.begin() + static_cast<std::ptrdiff_t>((row + offset) * side + offset));
    }
    return out;
}

}  // namespace quilvane
