// SPDX-License-Identifier: LGPL-2.1-or-later
// The divisions of the DANFE NFC-e, each in one method, in the order they
// are printed: issuer, title, item detail, totals and payments, the fiscal
// message, the consultation by access key, the consumer, identification and
// authorisation, the QR code, the taxes and the taxpayer's message.
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "nfce/danfe_nfce.h"

namespace quilvane {
namespace {

using namespace attribute;

constexpr const char* kTitle =
    "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica";
constexpr const char* kItemHeading = "Código | Descrição | Qtde | UN | Vl Unit | Vl Total";
// Where the heading is broken on a line too narrow for it: before the
// columns of the item's second line.
constexpr const char* kItemHeadingBreak = " | Qtde";

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "CNPJ 12.345.678/0001-95" or "CPF 123.456.789-09" (after separator, the
// consumer's ": "); empty when neither.
std::string registration(const TUtilitariosStrings& utilities, const std::string& cnpj,
                         const std::string& cpf, const char* separator = " ") {
    if (!cnpj.empty()) return "CNPJ" + (separator + utilities.applyMask(cnpj, kCnpjMask));
    if (!cpf.empty()) return "CPF" + (separator + utilities.applyMask(cpf, kCpfMask));
    return "";
}

// "xLgr, nro, xCpl, xBairro, xMun - UF" of an address element (enderEmit,
// enderDest), its missing parts left out.
std::string addressOf(const ReceiptDocument& document, const tinyxml2::XMLElement* address) {
    std::string out;
    for (const char* part : {"xLgr", "nro", "xCpl", "xBairro", "xMun"}) {
        std::string value = document.textOf(ReceiptDocument::findBelow(address, part));
        if (value.empty()) continue;
        if (!out.empty()) out += ", ";
        out += value;
    }
    std::string state = document.textOf(ReceiptDocument::findBelow(address, "UF"));
    if (!state.empty()) out += (out.empty() ? "" : " - ") + state;
    return out;
}

// The sum of the amounts of the named children of from, in hundredths.
long long sumOf(const ReceiptDocument& document, const tinyxml2::XMLElement* from,
                std::initializer_list<const char*> names) {
    long long sum = 0;
    for (const char* name : names)
        sum += amountCents(document.textOf(ReceiptDocument::findBelow(from, name)));
    return sum;
}

}  // namespace

std::string nfceMoney(const std::string& text) {
    return formatCents(amountCents(text));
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
        {5, "Crédito Loja (Cartão da Loja)"},
        {10, "Vale Alimentação"},
        {11, "Vale Refeição"},
        {12, "Vale Presente"},
        {13, "Vale Combustível"},
        {14, "Duplicata Mercantil"},
        {15, "Boleto Bancário"},
        {16, "Depósito Bancário"},
        {17, "Pagamento Instantâneo (PIX)"},
        {18, "Transferência bancária, Carteira Digital"},
        {19, "Programa de fidelidade, Cashback, Crédito Virtual"},
        {20, "PIX Estático"},
        {21, "Crédito em Loja"},
        {22, "Pagamento Eletrônico não Informado"},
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
    writeWrapped(trade.empty() ? company : trade, large());
    if (!company.empty()) writeWrapped(company, centred());
    std::string address = addressOf(*this, findElement("emit/enderEmit"));
    if (!address.empty()) writeWrapped(address, centred());
    std::string numbers =
        registration(utilities, elementText("emit/CNPJ"), elementText("emit/CPF"));
    std::string ie = elementText("emit/IE");
    if (!ie.empty()) numbers += (numbers.empty() ? "IE " : " IE ") + ie;
    if (!numbers.empty()) writeWrapped(numbers, centred());
    writeSeparator();
}

namespace {

// The texts of an emission in contingency: "EMITIDA EM CONTINGÊNCIA", or for
// EPEC (tpEmis 4), whose event the authority has already received, the
// wording of the EPEC DANFE.
constexpr const char* kContingency = "EMITIDA EM CONTINGÊNCIA";
constexpr const char* kEpec = "DANFE-NFC-e Impresso em contingência - EPEC";
constexpr const char* kEpecReceived =
    "Regularmente recebido pela administração tributária autorizadora";

}  // namespace

void TXML2DanfeNFCe::printContingency() {
    std::string emission = elementText("ide/tpEmis");
    if (emission == "1") return;
    writeWrapped(emission == "4" ? kEpec : kContingency, boldCentred());
    writeSeparator();
}

void TXML2DanfeNFCe::printTitle() {
    writeWrapped(kTitle, boldCentred());
    writeSeparator();
}

void TXML2DanfeNFCe::printItems() {
    if (printedWidth(kItemHeading) <= static_cast<std::size_t>(columns(boldFigures()))) {
        writeLine(kItemHeading, boldFigures());
    } else {
        std::string heading = kItemHeading;
        std::size_t at = heading.find(kItemHeadingBreak);
        writeLine(heading.substr(0, at), boldFigures());
        writeLine(utilities.padLabelValue("", heading.substr(at + 3), columns(boldFigures())),
                  boldFigures());
    }
    for (const tinyxml2::XMLElement* det = base->FirstChildElement("det"); det;
         det = det->NextSiblingElement("det")) {
        const tinyxml2::XMLElement* product = det->FirstChildElement("prod");
        auto field = [&](const char* name) { return textOf(findBelow(product, name)); };
        std::string code = field("cProd");
        std::string description = field("xProd");
        writeWrapped(code.empty() ? description : code + " " + description, figures());
        std::string amounts = formatQuantity(field("qCom")) + " " + field("uCom") + " x " +
                              formatCents(amountCents(field("vUnCom"), kUnitValueForm));
        writeLabelled("", amounts + "  " + nfceMoney(field("vProd")), figures());
        long long discount = amountCents(field("vDesc"));
        if (discount != 0) writeLabelled("Desconto", "-" + formatCents(discount), figures());
        long long charges = sumOf(*this, product, {"vFrete", "vSeg", "vOutro"});
        if (charges != 0) writeLabelled("Acréscimo", "+" + formatCents(charges), figures());
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printTotals() {
    int items = 0;
    for (const tinyxml2::XMLElement* det = base->FirstChildElement("det"); det;
         det = det->NextSiblingElement("det"))
        ++items;
    writeLabelled("Qtde. total de itens", std::to_string(items), figures());
    writeLabelled("Valor total R$", nfceMoney(elementText("total/ICMSTot/vProd")), figures());
    long long discount = amountCents(elementText("total/ICMSTot/vDesc"));
    if (discount != 0) writeLabelled("Desconto R$", formatCents(discount), figures());
    long long charges = sumOf(*this, findElement("total/ICMSTot"), {"vFrete", "vSeg", "vOutro"});
    if (charges != 0) writeLabelled("Acréscimos R$", formatCents(charges), figures());
    writeLabelled("Valor a Pagar R$", nfceMoney(elementText("total/ICMSTot/vNF")), boldFigures());
}

void TXML2DanfeNFCe::printPayments() {
    writeLabelled("FORMA DE PAGAMENTO", "VALOR PAGO R$", boldFigures());
    std::string change;
    bool haveChange = false;
    // A payment's line: "Outros" with the payment's own description (xPag)
    // when it has one.
    auto payment = [&](const tinyxml2::XMLElement* from) {
        std::string label = paymentLabel(textOf(findBelow(from, "tPag")));
        std::string description = textOf(findBelow(from, "xPag"));
        if (label == "Outros" && !description.empty()) label += " - " + description;
        writeLabelled(label, nfceMoney(textOf(findBelow(from, "vPag"))), figures());
    };
    for (const tinyxml2::XMLElement* pag = base->FirstChildElement("pag"); pag;
         pag = pag->NextSiblingElement("pag")) {
        const tinyxml2::XMLElement* detail = pag->FirstChildElement("detPag");
        if (detail) {
            for (; detail; detail = detail->NextSiblingElement("detPag")) payment(detail);
        } else if (findBelow(pag, "tPag")) {
            // Before detPag, each pag held one payment of its own.
            payment(pag);
        }
        if (!haveChange && findBelow(pag, "vTroco")) {
            haveChange = true;
            change = textOf(findBelow(pag, "vTroco"));
        }
    }
    // Since version 4.00 the change is always shown, zero when there is none.
    if (haveChange || parseDecimal(attributeOf(base, "versao")) >= 4.0)
        writeLabelled("Troco R$", nfceMoney(change), figures());
    writeSeparator();
}

void TXML2DanfeNFCe::printFiscalMessage() {
    bool homologation = elementText("ide/tpAmb") == "2";
    // The tax authority's messages: the issuer's (infAdFisco) and the
    // authorisation's (xMsg, such as a state lottery's).
    std::string fiscal = elementText("infAdic/infAdFisco");
    std::string authority = textOf(findBelow(protocol, "xMsg"));
    if (homologation)
        writeWrapped("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", boldCentred());
    if (!fiscal.empty()) writeWrapped(fiscal, centred());
    if (!authority.empty()) writeWrapped(authority, centred());
    if (homologation || !fiscal.empty() || !authority.empty()) writeSeparator();
}

void TXML2DanfeNFCe::printAccessKey() {
    writeLine("Consulte pela Chave de Acesso em", boldCentred());
    std::string url = textOf(findBelow(supplement, "urlChave"));
    if (!url.empty()) writeWrapped(url, fineCentred(), LineBreaks::Separators);
    std::string key = attributeOf(base, "Id");
    if (key.compare(0, 3, "NFe") == 0) key.erase(0, 3);
    std::string grouped = groupAccessKey(key);
    if (printedWidth(grouped) <= static_cast<std::size_t>(columns(fineCentred()))) {
        writeLine(grouped, fineCentred());
    } else {
        // Six groups, then five: the key is never broken inside a group.
        std::size_t half = std::min<std::size_t>(grouped.size(), 6 * 5 - 1);
        writeLine(grouped.substr(0, half), fineCentred());
        if (half + 1 < grouped.size()) writeWrapped(grouped.substr(half + 1), fineCentred());
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printConsumer() {
    const tinyxml2::XMLElement* dest = findElement("dest");
    std::string number = registration(utilities, textOf(findBelow(dest, "CNPJ")),
                                      textOf(findBelow(dest, "CPF")), ": ");
    std::string foreign = textOf(findBelow(dest, "idEstrangeiro"));
    if (number.empty() && !foreign.empty()) number = "Id. Estrangeiro: " + foreign;
    std::string name = textOf(findBelow(dest, "xNome"));
    if (number.empty() && name.empty()) {
        writeLine("CONSUMIDOR NÃO IDENTIFICADO", boldCentred());
    } else {
        writeWrapped(number.empty() ? "CONSUMIDOR" : "CONSUMIDOR " + number, boldCentred());
        if (!name.empty()) writeWrapped(name, centred());
        // The delivery address, required for a home delivery.
        std::string address = addressOf(*this, findBelow(dest, "enderDest"));
        if (!address.empty()) writeWrapped(address, centred());
    }
    writeSeparator();
}

void TXML2DanfeNFCe::printIdentification() {
    std::string line = "NFC-e nº " + elementText("ide/nNF") + " Série " + elementText("ide/serie") +
                       " " + nfceDateTime(elementText("ide/dhEmi"));
    writeWrapped(line, boldCentred());
    std::string emission = elementText("ide/tpEmis");
    if (emission == "4") {
        writeWrapped(kEpec, boldCentred());
        writeWrapped(kEpecReceived, centred());
        std::string since = elementText("ide/dhCont");
        if (!since.empty())
            writeWrapped("Entrada em contingência: " + nfceDateTime(since), centred());
    } else if (emission != "1") {
        writeWrapped(kContingency, boldCentred());
    }
    std::string number = textOf(findBelow(protocol, "nProt"));
    if (authorised && !number.empty()) {
        std::string received = textOf(findBelow(protocol, "dhRecbto"));
        writeWrapped("Protocolo de Autorização: " + number, centred());
        writeWrapped("Data de Autorização: " + nfceDateTime(received), centred());
    } else if (emission != "1" && emission != "4") {
        // Issued offline and not yet authorised.
        writeWrapped("Pendente de autorização", boldCentred());
    }
}

void TXML2DanfeNFCe::printQrCode() {
    writeLine("", kCentred);
    writeQrCode();
    writeLine("", kNormalSize);
}

void TXML2DanfeNFCe::printTaxesAndMessage() {
    if (findElement("total/ICMSTot/vTotTrib")) {
        writeLabelled("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$",
                      nfceMoney(elementText("total/ICMSTot/vTotTrib")), fineFont);
    }
    std::string message = elementText("infAdic/infCpl");
    if (!message.empty()) writeWrapped(message, figures());
}

}  // namespace quilvane
