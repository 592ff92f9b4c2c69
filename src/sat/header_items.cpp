// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt header (issuer, extract number, title, test marker, consumer)
// and the item lines of a full sale receipt.
#include <cstdio>
#include <cstring>

#include "frame/library_state.h"
#include "sat/danfe_sat.h"

namespace quilvane {
namespace {

constexpr std::size_t kHeaderLineCapacity = 99;
constexpr std::size_t kRegistrationCapacity = 49;
constexpr std::size_t kTotalCapacity = 51;
constexpr std::size_t kItemLineCapacity = 199;

}  // namespace

void TXML2DanfeSAT::printHeader(const char* kind) {
    bool sale = std::strcmp(kind, kSaleKind) == 0;
    bool cancellation = std::strcmp(kind, kCancellationKind) == 0;
    auto line = [](const std::string& text) { return cutText(text, kHeaderLineCapacity); };
    auto registration = [this](const char* path) {
        return elementText(path, kRegistrationCapacity);
    };
    // 63 marks, or the paper's columns when a host chose a paper narrower
    // than that.
    std::size_t markerWidth = 63;
    if (paperWidthChosen() && lineColumns() < 63)
        markerWidth = static_cast<std::size_t>(lineColumns());
    auto testMarker = [this, markerWidth] {
        writeLine("= Teste =", attribute::kBold | attribute::kCentred);
        for (int i = 0; i < 3; ++i)
            writeLine(std::string(markerWidth, '>'), attribute::kBold | attribute::kCentred);
    };

    writeLine("", attribute::kLeft);
    writeLine(elementText("emit/xFant", kHeaderLineCapacity),
              attribute::kDoubleWidth | attribute::kCentred);
    writeLine(elementText("emit/xNome", kHeaderLineCapacity),
              attribute::kFontB | attribute::kCentred);
    writeLine(line(elementText("emit/enderEmit/xLgr") + ", " + elementText("emit/enderEmit/nro") +
                   ", " + elementText("emit/enderEmit/xBairro") + ", " +
                   elementText("emit/enderEmit/xMun") + "-SP"),
              attribute::kFontB | attribute::kCentred);
    writeLine(line("CNPJ " + utilities.applyMask(registration("emit/CNPJ"), kCnpjMask) + " IE " +
                   registration("emit/IE") + " IM " + registration("emit/IM")),
              attribute::kFontB | attribute::kCentred);
    writeSeparator();
    writeLine(line("Extrato No. " + elementText("ide/nCFe")),
              attribute::kBold | attribute::kCentred);

    if (sale) {
        writeLine("CUPOM FISCAL ELETRONICO - SAT", attribute::kBold | attribute::kCentred);
        if (elementText("ide/tpAmb", 9) == "2") testMarker();
        writeSeparator();
    }
    if (cancellation) {
        writeLine("CUPOM FISCAL ELETRONICO - SAT", attribute::kBold | attribute::kCentred);
        writeLine("CANCELAMENTO", attribute::kBold | attribute::kCentred);
        if (testMark) testMarker();
        writeSeparator();
        writeLine("DADOS DO CUPOM FISCAL ELETRONICO CANCELADO",
                  attribute::kBold | attribute::kLeft);
        writeLine("", attribute::kLeft);
    }

    std::string cnpj = registration("dest/CNPJ");
    std::string cpf = registration("dest/CPF");
    std::string consumer = !cnpj.empty()  ? utilities.applyMask(cnpj, kCnpjMask)
                           : !cpf.empty() ? utilities.applyMask(cpf, kCpfMask)
                                          : std::string();
    if (!consumer.empty()) {
        writeLine(line("CPF/CNPJ do Consumidor: " + consumer), attribute::kLeft);
        if (sale) writeSeparator();
    }

    if (cancellation) {
        writeLine(line("TOTAL R$ " + moneyOf(elementText("total/vCFe", kTotalCapacity))),
                  attribute::kBold | attribute::kLeft);
        writeLine("", attribute::kNormalSize);
    }
}

void TXML2DanfeSAT::printItems() {
    writeLine(" # | COD | DESC | QTD | UN | VL UN R$ | (VL TR R$)* | VL ITEM R$",
              attribute::kFontB);
    writeSeparator();
    const int columns = lineColumns();
    const int itemColumns = itemLineColumns();

    // The items are the run of elements from the first det on; the first
    // without an item number (in a CF-e, total) ends it.
    for (const tinyxml2::XMLElement* item = findElement("det"); item;
         item = item->NextSiblingElement()) {
        const char* number = item->Attribute("nItem");
        if (!number || !*number) break;
        const tinyxml2::XMLElement* product = item->FirstChildElement();
        auto text = [this, product](const char* name, std::size_t capacity) {
            return textOf(product ? product->FirstChildElement(name) : nullptr, capacity);
        };

        char itemNumber[16];
        std::snprintf(itemNumber, sizeof itemNumber, "%03d",
                      parseInteger(attributeOf(item, "nItem").c_str()));
        writeLine(
            cutText(std::string(itemNumber) + " " + text("cProd", 19) + " " + text("xProd", 99),
                    kItemLineCapacity),
            attribute::kFontB);

        // Quantity, unit, unit price and amount, flush right in the item
        // columns, the amount left-justified in its last 11 positions.
        std::string amount = moneyOf(text("vProd", 9));
        if (amount.size() < 11) amount.append(11 - amount.size(), ' ');
        std::string figures = moneyOf(text("qCom", 9)) + " " + text("uCom", 4) + " X " +
                              moneyOf(text("vUnCom", 9)) + " F " + amount;
        std::size_t width = printedWidth(figures);
        if (itemColumns > 0 && width < static_cast<std::size_t>(itemColumns))
            figures.insert(0, static_cast<std::size_t>(itemColumns) - width, ' ');
        figures.erase(figures.find_last_not_of(' ') + 1);
        writeLine(cutText(figures, kItemLineCapacity), attribute::kFontB);

        std::string discount = text("vDesc", 9);
        if (!discount.empty())
            writeLine(
                utilities.padLabelValue("desconto sobre item", "-" + moneyOf(discount), columns),
                attribute::kFontB);
        std::string increase = text("vOutro", 9);
        if (!increase.empty())
            writeLine(
                utilities.padLabelValue("acréscimo sobre item", "+" + moneyOf(increase), columns),
                attribute::kFontB);
    }
}

}  // namespace quilvane
