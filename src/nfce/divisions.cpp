// SPDX-License-Identifier: LGPL-2.1-or-later
// The divisions of the DANFE NFC-e, each in one method, in the order they
// are printed: issuer, title, item detail, totals and payments, the fiscal
// message, the consultation by access key, the consumer, identification and
// authorisation, the QR code, the taxes and the taxpayer's message.
#include <cctype>
#include <cstring>

#include "nfce/danfe_nfce.h"

namespace quilvane {
namespace {

using namespace attribute;

// Every line is in font B, as the CF-e extract's body is.
constexpr unsigned kText = kFontB;
constexpr unsigned kCentredText = kFontB | kCentred;
constexpr unsigned kBoldText = kFontB | kBold;
constexpr unsigned kBoldCentred = kFontB | kBold | kCentred;
constexpr unsigned kLarge = kFontB | kDoubleWidth | kCentred;

constexpr const char* kTitle =
    "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica";
constexpr const char* kItemHeading = "Código | Descrição | Qtde | UN | Vl Unit | Vl Total";
// Where the heading is broken on a line too narrow for it: before the
// columns of the item's second line.
constexpr const char* kItemHeadingBreak = " | Qtde";

double amountOf(const std::string& text) {
    return parseDecimal(text);
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "CNPJ 12.345.678/0001-95" or "CPF 123.456.789-09"; empty when neither.
std::string registration(const TUtilitariosStrings& utilities, const std::string& cnpj,
                         const std::string& cpf) {
    if (!cnpj.empty()) return "CNPJ " + utilities.applyMask(cnpj, kCnpjMask);
    if (!cpf.empty()) return "CPF " + utilities.applyMask(cpf, kCpfMask);
    return "";
}

}  // namespace

std::string nfceMoney(const std::string& text) {
    return formatFixedComma(amountOf(text), 2);
}

std::string nfceQuantity(const std::string& text) {
    std::string out = formatFixedComma(amountOf(text), 4);
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == ',') out.pop_back();
    return out;
}

std::string nfceDateTime(const std::string& text) {
    // yyyy-mm-ddThh:mm:ss, then the zone, which is not shown.
    static constexpr const char* kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < std::strlen(kShape)) return text;
    for (std::size_t i = 0; kShape[i]; ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return text;
    }
    return text.substr(8, 2) + "/" + text.substr(5, 2) + "/" + text.substr(0, 4) + " " +
           text.substr(11, 8);
}

std::string groupAccessKey(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

const char* paymentLabel(const std::string& code) {
    struct Method {
        int code;
        const char* label;
    };
    static constexpr Method kMethods[] = {
        {1, "Dinheiro"},
        {2, "Cheque"},
        {3, "Cartão de Crédito"},
        {4, "Cartão de Débito"},
        {5, "Crédito Loja"},
        {10, "Vale Alimentação"},
        {11, "Vale Refeição"},
        {12, "Vale Presente"},
        {13, "Vale Combustível"},
        {15, "Boleto Bancário"},
        {16, "Depósito Bancário"},
        {17, "Pagamento Instantâneo (PIX)"},
        {18, "Transferência bancária, Carteira Digital"},
        {19, "Programa de fidelidade, Cashback, Crédito Virtual"},
        {90, "Sem pagamento"},
        {99, "Outros"},
    };
    if (allDigits(code) && code.size() <= 3) {
        int number = parseInteger(code.c_str());
        for (const Method& method : kMethods) {
            if (method.code == number) return method.label;
        }
    }
    return "Outros";
}

void TXML2DanfeNFCe::printHeader() {
    std::string company = elementText("emit/xNome");
    std::string trade = elementText("emit/xFant");
    writeLine("", kLeft);
    writeWrapped(trade.empty() ? company : trade, kLarge);
    if (!company.empty()) writeWrapped(company, kCentredText);
    std::string address;
    for (const char* part : {"xLgr", "nro", "xCpl", "xBairro", "xMun"}) {
        std::string value = elementText((std::string("emit/enderEmit/") + part).c_str());
        if (value.empty()) continue;
        if (!address.empty()) address += ", ";
        address += value;
    }
    std::string state = elementText("emit/enderEmit/UF");
    if (!state.empty()) address += (address.empty() ? "" : " - ") + state;
    if (!address.empty()) writeWrapped(address, kCentredText);
    std::string numbers =
        registration(utilities, elementText("emit/CNPJ"), elementText("emit/CPF"));
    std::string ie = elementText("emit/IE");
    if (!ie.empty()) numbers += (numbers.empty() ? "IE " : " IE ") + ie;
    if (!numbers.empty()) writeWrapped(numbers, kCentredText);
    writeSeparator();
}

void TXML2DanfeNFCe::printTitle() {
    writeWrapped(kTitle, kBoldCentred);
    writeSeparator();
}

void TXML2DanfeNFCe::printItems() {
    if (printedWidth(kItemHeading) <= static_cast<std::size_t>(columns(kBoldText))) {
        writeLine(kItemHeading, kBoldText);
    } else {
        std::string heading = kItemHeading;
        std::size_t at = heading.find(kItemHeadingBreak);
        writeLine(heading.substr(0, at), kBoldText);
        writeLine(utilities.padLabelValue("", heading.substr(at + 3), columns(kBoldText)),
                  kBoldText);
    }
    for (const tinyxml2::XMLElement* det = base->FirstChildElement("det"); det;
         det = det->NextSiblingElement("det")) {
        const tinyxml2::XMLElement* product = det->FirstChildElement("prod");
        auto field = [&](const char* name) { return textOf(findBelow(product, name)); };
        std::string code = field("cProd");
        std::string description = field("xProd");
        writeLine(code.empty() ? description : code + " " + description, kText);
        std::string amounts =
            nfceQuantity(field("qCom")) + " " + field("uCom") + " x " + nfceMoney(field("vUnCom"));
        writeLabelled("", amounts + "  " + nfceMoney(field("vProd")), kText);
        double discount = amountOf(field("vDesc"));
        if (discount != 0) writeLabelled("Desconto", "-" + formatFixedComma(discount, 2), kText);
        double charges =
            amountOf(field("vFrete")) + amountOf(field("vSeg")) + amountOf(field("vOutro"));
        if (charges != 0) writeLabelled("Acréscimo", "+" + formatFixedComma(charges, 2), kText);
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printTotals() {
    int items = 0;
    for (const tinyxml2::XMLElement* det = base->FirstChildElement("det"); det;
         det = det->NextSiblingElement("det"))
        ++items;
    writeLabelled("Qtde. total de itens", std::to_string(items), kText);
    writeLabelled("Valor total R$", nfceMoney(elementText("total/ICMSTot/vProd")), kText);
    double discount = amountOf(elementText("total/ICMSTot/vDesc"));
    if (discount != 0) writeLabelled("Desconto R$", formatFixedComma(discount, 2), kText);
    double charges = amountOf(elementText("total/ICMSTot/vFrete")) +
                     amountOf(elementText("total/ICMSTot/vSeg")) +
                     amountOf(elementText("total/ICMSTot/vOutro"));
    if (charges != 0) writeLabelled("Acréscimos R$", formatFixedComma(charges, 2), kText);
    writeLabelled("Valor a Pagar R$", nfceMoney(elementText("total/ICMSTot/vNF")), kBoldText);
}

void TXML2DanfeNFCe::printPayments() {
    writeLabelled("FORMA DE PAGAMENTO", "VALOR PAGO R$", kBoldText);
    std::string change;
    bool haveChange = false;
    for (const tinyxml2::XMLElement* pag = base->FirstChildElement("pag"); pag;
         pag = pag->NextSiblingElement("pag")) {
        const tinyxml2::XMLElement* detail = pag->FirstChildElement("detPag");
        if (detail) {
            for (; detail; detail = detail->NextSiblingElement("detPag"))
                writeLabelled(paymentLabel(textOf(findBelow(detail, "tPag"))),
                              nfceMoney(textOf(findBelow(detail, "vPag"))), kText);
        } else if (findBelow(pag, "tPag")) {
            // Before detPag, each pag held one payment of its own.
            writeLabelled(paymentLabel(textOf(findBelow(pag, "tPag"))),
                          nfceMoney(textOf(findBelow(pag, "vPag"))), kText);
        }
        if (!haveChange && findBelow(pag, "vTroco")) {
            haveChange = true;
            change = textOf(findBelow(pag, "vTroco"));
        }
    }
    if (haveChange) writeLabelled("Troco R$", nfceMoney(change), kText);
    writeSeparator();
}

void TXML2DanfeNFCe::printFiscalMessage() {
    bool homologation = elementText("ide/tpAmb") == "2";
    bool contingency = elementText("ide/tpEmis") != "1";
    if (homologation)
        writeWrapped("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", kBoldCentred);
    if (contingency) {
        writeWrapped("EMITIDA EM CONTINGÊNCIA", kBoldCentred);
        writeWrapped("Pendente de autorização", kBoldCentred);
    }
    if (homologation || contingency) writeSeparator();
}

void TXML2DanfeNFCe::printAccessKey() {
    writeLine("Consulte pela Chave de Acesso em", kBoldCentred);
    std::string url = textOf(findBelow(supplement, "urlChave"));
    if (!url.empty()) writeWrapped(url, kCentredText);
    std::string key = attributeOf(base, "Id");
    if (key.compare(0, 3, "NFe") == 0) key.erase(0, 3);
    std::string grouped = groupAccessKey(key);
    if (printedWidth(grouped) <= static_cast<std::size_t>(columns(kCentredText))) {
        writeLine(grouped, kCentredText);
    } else {
        // Six groups, then five: the key is never broken inside a group.
        std::size_t half = std::min<std::size_t>(grouped.size(), 6 * 5 - 1);
        writeLine(grouped.substr(0, half), kCentredText);
        if (half + 1 < grouped.size()) writeWrapped(grouped.substr(half + 1), kCentredText);
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printConsumer() {
    const tinyxml2::XMLElement* dest = findElement("dest");
    std::string number =
        registration(utilities, textOf(findBelow(dest, "CNPJ")), textOf(findBelow(dest, "CPF")));
    std::string foreign = textOf(findBelow(dest, "idEstrangeiro"));
    if (number.empty() && !foreign.empty()) number = "Id. Estrangeiro " + foreign;
    std::string name = textOf(findBelow(dest, "xNome"));
    if (number.empty() && name.empty()) {
        writeLine("CONSUMIDOR NÃO IDENTIFICADO", kBoldCentred);
    } else {
        writeWrapped(number.empty() ? "CONSUMIDOR" : "CONSUMIDOR " + number, kBoldCentred);
        if (!name.empty()) writeWrapped(name, kCentredText);
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printIdentification() {
    std::string line = "NFC-e nº " + elementText("ide/nNF") + " Série " + elementText("ide/serie") +
                       " " + nfceDateTime(elementText("ide/dhEmi"));
    writeWrapped(line, kBoldCentred);
    if (protocol) {
        std::string number = textOf(findBelow(protocol, "nProt"));
        std::string received = textOf(findBelow(protocol, "dhRecbto"));
        writeWrapped("Protocolo de Autorização: " + number, kCentredText);
        writeWrapped("Data de Autorização: " + nfceDateTime(received), kCentredText);
    }
}

void TXML2DanfeNFCe::printQrCode() {
    writeLine("", kCentred);
    writeQrCode(textOf(findBelow(supplement, "qrCode")));
    writeLine("", kNormalSize);
}

void TXML2DanfeNFCe::printTaxesAndMessage() {
    if (findElement("total/ICMSTot/vTotTrib")) {
        writeLabelled("Tributos Totais Incidentes (Lei Federal 12.741/2012)",
                      nfceMoney(elementText("total/ICMSTot/vTotTrib")), kText);
    }
    std::string message = elementText("infAdic/infCpl");
    if (!message.empty()) writeWrapped(message, kText);
}

}  // namespace quilvane
