// SPDX-License-Identifier: LGPL-2.1-or-later
// The body of a sale receipt after the items: totals, payments, the
// taxpayer's observations and the note on the approximate taxes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/model_text.h"
#include "frame/library_state.h"
#include "sat/danfe_sat.h"

namespace quilvane {
namespace {

constexpr std::size_t kTotalCapacity = 51;
constexpr std::size_t kChangeCapacity = 19;
constexpr std::size_t kTaxNoteTotalCapacity = 49;
constexpr std::size_t kObservationPiece = 58;

// The approximate tax rate, in per cent, that the note states.
constexpr double kApproximateTaxRate = 32.06;

const char* paymentLabel(int method) {
    switch (method) {
        case 1:
            return "Dinheiro";
        case 2:
            return "Cheque";
        case 3:
            return "Cartão de Crédito";
        case 4:
            return "Cartão de Débito";
        case 5:
            return "Crédito Loja";
        case 10:
            return "Vale Alimentação";
        case 11:
            return "Vale Refeição";
        case 12:
            return "Vale Presente";
        case 13:
            return "Vale Combustível";
        default:
            return "Outros";
    }
}

}  // namespace

void TXML2DanfeSAT::printTotals() {
    const int columns = lineColumns();
    // A total is read where the receipt has always looked for it; when that
    // element is missing, where the CF-e layout keeps it (the items'
    // increases in ICMSTot, the subtotal's discount and increase in
    // DescAcrEntr), so that those lines are not lost on real documents.
    auto total = [this](const char* path, const char* layoutPath = nullptr) {
        if (layoutPath && !findElement(path)) return elementText(layoutPath, kTotalCapacity);
        return elementText(path, kTotalCapacity);
    };
    auto padded = [&](const char* label, const std::string& value) {
        return utilities.padLabelValue(label, value, columns);
    };

    if (receiptType == 1) {
        writeSeparator();
        writeLine(padded("Total bruto itens", moneyOf(total("total/ICMSTot/vProd"))),
                  attribute::kBold);
    }
    std::string discounts = total("total/ICMSTot/vDesc");
    if (parseDecimal(discounts) > 0)
        writeLine(padded("Total de descontos sobre item", "-" + moneyOf(discounts)),
                  attribute::kFontB);
    std::string increases = total("total/vOutro", "total/ICMSTot/vOutro");
    if (parseDecimal(increases) > 0)
        writeLine(padded("Total de acréscimos sobre item", "+" + moneyOf(increases)),
                  attribute::kFontB);
    // The subtotal lines stand whenever the document has them, even at 0.00.
    std::string subtotalDiscount =
        total("total/ICMSTot/vDescSubtot", "total/DescAcrEntr/vDescSubtot");
    if (!subtotalDiscount.empty())
        writeLine(padded("Desconto sobre subtotal", "-" + moneyOf(subtotalDiscount)),
                  attribute::kFontB);
    std::string subtotalIncrease =
        total("total/ICMSTot/vAcresSubtot", "total/DescAcrEntr/vAcresSubtot");
    if (!subtotalIncrease.empty())
        writeLine(padded("Acréscimo sobre subtotal", "+" + moneyOf(subtotalIncrease)),
                  attribute::kFontB);
    writeLine(padded("TOTAL R$", moneyOf(total("total/vCFe"))), attribute::kBold);
    if (receiptType == 0) writeSeparator();
}

void TXML2DanfeSAT::printPayments() {
    const int columns = lineColumns();
    // One line per payment: the run of pgto's children that have a cMP (in a
    // CF-e the change, vTroco, follows them and ends the run).
    if (const tinyxml2::XMLElement* payments = findElement("pgto")) {
        for (const tinyxml2::XMLElement* payment = payments->FirstChildElement(); payment;
             payment = payment->NextSiblingElement()) {
            const tinyxml2::XMLElement* method = payment->FirstChildElement("cMP");
            if (!method) break;
            std::string amount = textOf(payment->FirstChildElement("vMP"), kTotalCapacity);
            writeLine(utilities.padLabelValue(paymentLabel(parseInteger(textOf(method).c_str())),
                                              moneyOf(amount), columns),
                      attribute::kNormalSize);
        }
    }
    writeLine(utilities.padLabelValue(
                  "TROCO R$", moneyOf(elementText("pgto/vTroco", kChangeCapacity)), columns),
              attribute::kNormalSize);
    writeSeparator();
}

void TXML2DanfeSAT::printObservations() {
    std::string text = elementText("infAdic/infCpl");
    if (text.empty()) return;
    writeLine("OBSERVACOES DO CONTRIBUINTE", attribute::kFontB);
    // Fixed pieces of printed characters, also inside words; line breaks in
    // the text stay where they are. A paper a host chose narrower than a
    // piece takes pieces of its columns.
    std::size_t piece = kObservationPiece;
    if (paperWidthChosen() && lineColumns() < static_cast<int>(piece))
        piece = static_cast<std::size_t>(std::max(lineColumns(), 1));
    for (std::string::size_type from = 0; from < text.size();) {
        std::string::size_type end = pieceEnd(text, from, piece);
        std::string piece = text.substr(from, end - from);
        trimSpaces(piece.data());
        piece.resize(std::strlen(piece.c_str()));
        if (!piece.empty()) writeLine(piece, attribute::kFontB);
        from = end;
    }
}

void TXML2DanfeSAT::printTaxNote() {
    auto amountOf = [this](const char* path) {
        std::string text = elementText(path, kTaxNoteTotalCapacity);
        std::replace(text.begin(), text.end(), ',', '.');
        return text;
    };
    std::string total = amountOf("total/vCFe");
    // The point of sale puts its own figure of the approximate taxes, summed
    // over the items, in the document: the receipt states that one, with the
    // share of the total it makes. Only without it is the amount estimated
    // from the total at the fixed rate.
    std::string stated = amountOf("total/vCFeLei12741");
    std::string amount;
    std::string rate;
    if (!stated.empty()) {
        double tax = parseDecimal(stated);
        double totalValue = parseDecimal(total);
        double share = totalValue != 0 ? tax * 100.0 / totalValue : 0.0;
        amount = formatFixedComma(tax, 2);
        rate = formatFixedComma(std::isfinite(share) ? share : 0.0, 2);
    } else {
        amount = formatFixedComma(parseDecimal(total) * kApproximateTaxRate / 100.0, 2);
        rate = "32,06";
    }
    writeLine("Val. Aprox. Tributos R$ " + amount + " (" + rate +
                  "%) Fonte: IBPT\n(conforme lei Fed. 12.741/2012)",
              attribute::kFontB);
    if (receiptType == 0) writeSeparator();
}

}  // namespace quilvane
