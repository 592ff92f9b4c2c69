// SPDX-License-Identifier: LGPL-2.1-or-later
// What a document's QR code must read back as, taken from its XML file: the
// CF-e's fields joined as the receipt encodes them, the NFC-e's qrCode text.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <vector>

namespace quilvane::testing {

// The CF-e's QR contents: the 44-digit key, the date and time of issue, the
// total as written, the buyer's document and the signature. A cancellation
// carries two, the sale's (its chCanc key, the date of infCFe) first, then
// its own (its key, the date of ide). Empty when the file is no CF-e.
inline std::vector<std::string> cfeQrContents(const std::string& xmlPath) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(xmlPath.c_str()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* cfe = document.RootElement()->FirstChildElement("infCFe");
    if (!cfe || !cfe->Attribute("Id")) return {};
    auto text = [&](const char* parent, const char* child) {
        const tinyxml2::XMLElement* p = parent ? cfe->FirstChildElement(parent) : cfe;
        const tinyxml2::XMLElement* c = p ? p->FirstChildElement(child) : nullptr;
        return std::string(c && c->GetText() ? c->GetText() : "");
    };
    std::string buyer = text("dest", "CNPJ").empty() ? text("dest", "CPF") : text("dest", "CNPJ");
    std::string rest = "|" + text("total", "vCFe") + "|" + buyer + "|" +
                       text("ide", "assinaturaQRCODE").substr(0, 344);
    std::string own = std::string(cfe->Attribute("Id")).substr(3) + "|" + text("ide", "dEmi") +
                      text("ide", "hEmi") + rest;
    if (!cfe->Attribute("chCanc")) return {own};
    return {std::string(cfe->Attribute("chCanc")).substr(3) + "|" + text(nullptr, "dEmi") +
                text(nullptr, "hEmi") + rest,
            own};
}

// The CF-e sale's one QR content.
inline std::string cfeQrContent(const std::string& xmlPath) {
    std::vector<std::string> contents = cfeQrContents(xmlPath);
    return contents.empty() ? "" : contents.front();
}

// The NFC-e's infNFeSupl/qrCode text (of an nfeProc or a bare NFe), without
// the blanks around it, as a reader of the XML takes it; empty when it has
// none.
inline std::string nfceQrContent(const std::string& xmlPath) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(xmlPath.c_str()) != tinyxml2::XML_SUCCESS) return "";
    const tinyxml2::XMLElement* nfe = document.RootElement();
    if (nfe && std::string(nfe->Name()) != "NFe") nfe = nfe->FirstChildElement("NFe");
    const tinyxml2::XMLElement* supplement = nfe ? nfe->FirstChildElement("infNFeSupl") : nullptr;
    const tinyxml2::XMLElement* qr = supplement ? supplement->FirstChildElement("qrCode") : nullptr;
    std::string text = qr && qr->GetText() ? qr->GetText() : "";
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The NFC-e's one QR content, as a list.
inline std::vector<std::string> nfceQrContents(const std::string& xmlPath) {
    return {nfceQrContent(xmlPath)};
}

}  // namespace quilvane::testing
