// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e through a recording device: each division's lines and
// attributes, the texts made printable and cut at their widths, the sending
// in one write followed by the mode reset, the feed and the cut, and every
// refusal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/library_state.h"
#include "nfce/danfe_nfce.h"
#include "nfce_support.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

const std::string kDashes48(48, '-');

std::string line(const char* bits, const std::string& utf8) {
    return std::string(bits) + "|" + printed(utf8);
}

// label and value filling width columns.
std::string padded(const char* bits, const std::string& label, const std::string& value,
                   int width = 48) {
    int blanks = width - static_cast<int>(printed(label).size() + printed(value).size());
    return std::string(bits) + "|" + printed(label) + std::string(blanks > 0 ? blanks : 0, ' ') +
           printed(value);
}

struct DivisionCase {
    const char* name;
    std::function<void(NfceDocument&)> change;
    int columns;
    std::vector<std::string> expected;  // one unbroken run of the listing
};

const DivisionCase kDivisionCases[] = {
    {"Header",
     [](NfceDocument&) {},
     48,
     {"0x40|", line("0x10A", "PÃO DOURADO"), line("0x102", "PADARIA PÃO DOURADO LTDA"),
      line("0x102", "RUA DA CONCEIÇÃO, 1250, CENTRO, CAMPINAS - SP"),
      line("0x102", "CNPJ 31.857.429/0001-23 IE 244381957113"), "0x03|" + kDashes48}},
    {"HeaderWithoutTradeNameAndWithComplement",
     [](NfceDocument& d) {
         d.emit =
             "<emit><CPF>12345678909</CPF><xNome>JOSÉ DA SILVA</xNome><enderEmit>"
             "<xLgr>RUA A</xLgr><nro>1</nro><xCpl>LOJA 2</xCpl><xMun>CAMPINAS</xMun>"
             "<UF>SP</UF></enderEmit></emit>";
     },
     48,
     {"0x40|", line("0x10A", "JOSÉ DA SILVA"), line("0x102", "JOSÉ DA SILVA"),
      line("0x102", "RUA A, 1, LOJA 2, CAMPINAS - SP"), line("0x102", "CPF 123.456.789-09"),
      "0x03|" + kDashes48}},
    {"TitleBrokenAtABlank",
     [](NfceDocument&) {},
     48,
     {line("0x106", "DANFE NFC-e - Documento Auxiliar da Nota Fiscal"),
      line("0x106", "de Consumidor Eletrônica"), "0x03|" + kDashes48}},
    {"ItemDetail",
     [](NfceDocument&) {},
     48,
     {line("0x06", "Código | Descrição"), padded("0x06", "", "Qtde | UN | Vl Unit | Vl Total"),
      line("0x02", "1001 PÃO FRANCÊS"), padded("0x02", "", "0,75 KG x 18,90  14,18"),
      "0x03|" + kDashes48}},
    {"ItemHeadingOnOneLineOf64",
     [](NfceDocument&) {},
     64,
     {line("0x06", "Código | Descrição | Qtde | UN | Vl Unit | Vl Total"),
      line("0x02", "1001 PÃO FRANCÊS")}},
    {"ItemDiscountAndCharges",
     [](NfceDocument& d) {
         d.items =
             "<det nItem=\"1\"><prod><cProd>7</cProd><xProd>BOLO</xProd><uCom>UN</uCom>"
             "<qCom>2.0000</qCom><vUnCom>16.00</vUnCom><vProd>32.00</vProd>"
             "<vFrete>1.00</vFrete><vSeg>0.50</vSeg><vDesc>2.00</vDesc>"
             "<vOutro>2.00</vOutro></prod></det>"
             "<det nItem=\"2\"><prod><cProd>8</cProd><xProd>CAFÉ</xProd><uCom>UN</uCom>"
             "<qCom>1.2340</qCom><vUnCom>10.00</vUnCom><vProd>12.34</vProd>"
             "<vDesc>0.00</vDesc></prod></det>";
     },
     48,
     {line("0x02", "7 BOLO"), padded("0x02", "", "2 UN x 16,00  32,00"),
      padded("0x02", "Desconto", "-2,00"), padded("0x02", "Acréscimo", "+3,50"),
      line("0x02", "8 CAFÉ"), padded("0x02", "", "1,234 UN x 10,00  12,34"), "0x03|" + kDashes48}},
    {"Totals",
     [](NfceDocument& d) {
         d.total =
             "<total><ICMSTot><vProd>148.39</vProd><vDesc>3.37</vDesc>"
             "<vFrete>1.00</vFrete><vSeg>0.50</vSeg><vOutro>2.00</vOutro>"
             "<vNF>148.52</vNF></ICMSTot></total>";
     },
     48,
     {padded("0x02", "Qtde. total de itens", "1"), padded("0x02", "Valor total R$", "148,39"),
      padded("0x02", "Desconto R$", "3,37"), padded("0x02", "Acréscimos R$", "3,50"),
      padded("0x06", "Valor a Pagar R$", "148,52"),
      padded("0x06", "FORMA DE PAGAMENTO", "VALOR PAGO R$")}},
    {"TotalsWithoutDiscountOrCharges",
     [](NfceDocument&) {},
     48,
     {padded("0x02", "Valor total R$", "14,18"), padded("0x06", "Valor a Pagar R$", "14,18")}},
    {"PaymentsAndChange",
     [](NfceDocument& d) {
         d.payments =
             "<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
             "<detPag><indPag>0</indPag><tPag>03</tPag><vPag>60.00</vPag></detPag>"
             "<detPag><tPag>17</tPag><vPag>40.00</vPag></detPag>"
             "<detPag><tPag>42</tPag><vPag>1.00</vPag></detPag>"
             "<vTroco>1.48</vTroco></pag>";
     },
     48,
     {padded("0x06", "FORMA DE PAGAMENTO", "VALOR PAGO R$"), padded("0x02", "Dinheiro", "50,00"),
      padded("0x02", "Cartão de Crédito", "60,00"),
      padded("0x02", "Pagamento Instantâneo (PIX)", "40,00"), padded("0x02", "Outros", "1,00"),
      padded("0x02", "Troco R$", "1,48"), "0x03|" + kDashes48}},
    {"PaymentsOfTheLayoutBeforeDetPag",
     [](NfceDocument& d) {
         d.payments =
             "<pag><tPag>04</tPag><vPag>10.00</vPag></pag>"
             "<pag><tPag>99</tPag><vPag>4.18</vPag></pag>";
     },
     48,
     {padded("0x06", "FORMA DE PAGAMENTO", "VALOR PAGO R$"),
      padded("0x02", "Cartão de Débito", "10,00"), padded("0x02", "Outros", "4,18"),
      "0x03|" + kDashes48}},
    {"APaymentLabelWiderThanTheLine",
     [](NfceDocument& d) {
         d.payments = "<pag><detPag><tPag>19</tPag><vPag>14.18</vPag></detPag></pag>";
     },
     48,
     {line("0x02", "Programa de fidelidade, Cashback, Crédito"), line("0x02", "Virtual"),
      padded("0x02", "", "14,18"), "0x03|" + kDashes48}},
    {"ConsultationByKeyOn48Columns",
     [](NfceDocument&) {},
     48,
     {line("0x106", "Consulte pela Chave de Acesso em"),
      line("0x102", "https://www.nfce.fazenda.sp.gov.br/consulta"),
      line("0x102", "3526 1231 8574 2900 0123 6500"), line("0x102", "1000 0000 7710 0000 0776"),
      "0x03|" + kDashes48}},
    {"ConsultationByKeyOn64Columns",
     [](NfceDocument&) {},
     64,
     {line("0x102", "https://www.nfce.fazenda.sp.gov.br/consulta"),
      line("0x102", "3526 1231 8574 2900 0123 6500 1000 0000 7710 0000 0776"),
      "0x03|" + std::string(64, '-')}},
    {"ConsumerNotIdentified",
     [](NfceDocument&) {},
     48,
     {line("0x106", "CONSUMIDOR NÃO IDENTIFICADO"), "0x03|" + kDashes48}},
    {"ConsumerByCpf",
     [](NfceDocument& d) {
         d.dest = "<dest><CPF>41258736900</CPF><xNome>MARIA DA CONCEIÇÃO</xNome></dest>";
     },
     48,
     {line("0x106", "CONSUMIDOR CPF 412.587.369-00"), line("0x102", "MARIA DA CONCEIÇÃO"),
      "0x03|" + kDashes48}},
    {"ConsumerByCnpj",
     [](NfceDocument& d) { d.dest = "<dest><CNPJ>19765432000111</CNPJ></dest>"; },
     48,
     {line("0x106", "CONSUMIDOR CNPJ 19.765.432/0001-11"), "0x03|" + kDashes48}},
    {"ForeignConsumer",
     [](NfceDocument& d) {
         d.dest = "<dest><idEstrangeiro>X1234567</idEstrangeiro><xNome>JOHN</xNome></dest>";
     },
     48,
     {line("0x106", "CONSUMIDOR Id. Estrangeiro X1234567"), line("0x102", "JOHN")}},
    {"ConsumerByNameOnly",
     [](NfceDocument& d) { d.dest = "<dest><xNome>ANA</xNome></dest>"; },
     48,
     {line("0x106", "CONSUMIDOR"), line("0x102", "ANA"), "0x03|" + kDashes48}},
    {"IdentificationAndAuthorisation",
     [](NfceDocument&) {},
     48,
     {line("0x106", "NFC-e nº 77 Série 1 15/12/2026 10:42:17"),
      line("0x102", "Protocolo de Autorização: 135260000000077"),
      line("0x102", "Data de Autorização: 15/12/2026 10:42:59"), "0x100|", "attributes|0x100"}},
    {"QrCodeAfterTheIdentification",
     [](NfceDocument&) {},
     48,
     {"0x100|", "attributes|0x100", "raster|28x224", "attributes|0x40", "0x01|"}},
    {"TaxesAndTheTaxpayersMessage",
     [](NfceDocument& d) {
         d.total =
             "<total><ICMSTot><vProd>14.18</vProd><vNF>14.18</vNF>"
             "<vTotTrib>2.59</vTotTrib></ICMSTot></total>";
         d.additional =
             "<infAdic><infCpl>Obrigado pela preferência! Volte sempre.\n"
             "Trocas em até 7 dias.</infCpl></infAdic>";
     },
     48,
     {"attributes|0x40", "0x01|", line("0x02", "Tributos Totais Incidentes (Lei Federal"),
      line("0x02", "12.741/2012)"), padded("0x02", "", "2,59"),
      line("0x02", "Obrigado pela preferência! Volte sempre."),
      line("0x02", "Trocas em até 7 dias.")}},
    {"TaxesOnOneLineOf64",
     [](NfceDocument& d) {
         d.total = "<total><ICMSTot><vNF>1.00</vNF><vTotTrib>0.18</vTotTrib></ICMSTot></total>";
     },
     64,
     {padded("0x02", "Tributos Totais Incidentes (Lei Federal 12.741/2012)", "0,18", 64)}},
};

class NfceDivisionTest : public NfceTest, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(NfceDivisionTest, LinesAndAttributes) {
    const DivisionCase& division = GetParam();
    libraryState().lineColumns = division.columns;
    NfceDocument document;
    division.change(document);
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    std::string all;
    for (const std::string& entry : listing) all += entry + "\n";
    EXPECT_TRUE(containsRun(listing, division.expected)) << all;
    // Nothing but lines, attribute groups and raster bands.
    for (const std::string& entry : listing) EXPECT_NE(entry.rfind("other|", 0), 0u) << entry;
}

INSTANTIATE_TEST_SUITE_P(Divisions, NfceDivisionTest, ::testing::ValuesIn(kDivisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MessageCase {
    const char* name;
    const char* tpAmb;
    const char* tpEmis;
    std::vector<std::string> lines;  // between the payments' and the key's separators
};

const MessageCase kMessageCases[] = {
    {"Production", "1", "1", {}},
    {"Homologation",
     "2",
     "1",
     {line("0x106", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR"), line("0x106", "FISCAL"),
      "0x03|" + kDashes48}},
    {"Contingency",
     "1",
     "9",
     {line("0x106", "EMITIDA EM CONTINGÊNCIA"), line("0x106", "Pendente de autorização"),
      "0x03|" + kDashes48}},
    {"HomologationInContingency",
     "2",
     "4",
     {line("0x106", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR"), line("0x106", "FISCAL"),
      line("0x106", "EMITIDA EM CONTINGÊNCIA"), line("0x106", "Pendente de autorização"),
      "0x03|" + kDashes48}},
};

class NfceMessageTest : public NfceTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NfceMessageTest, TheFiscalMessageFollowsEnvironmentAndEmission) {
    const MessageCase& message = GetParam();
    NfceDocument document;
    document.ide = std::string("<mod>65</mod><serie>1</serie><nNF>77</nNF><tpEmis>") +
                   message.tpEmis + "</tpEmis><tpAmb>" + message.tpAmb + "</tpAmb>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> expected = {padded("0x02", "Troco R$", "5,82"), "0x03|" + kDashes48};
    expected.insert(expected.end(), message.lines.begin(), message.lines.end());
    expected.push_back(line("0x106", "Consulte pela Chave de Acesso em"));
    EXPECT_TRUE(containsRun(receiptListing(), expected));
}

INSTANTIATE_TEST_SUITE_P(Messages, NfceMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NfceTest, AContingencyDocumentWithoutProtocolHasNoAuthorisationLines) {
    NfceDocument document;
    document.authorised = false;
    document.ide =
        "<mod>65</mod><serie>2</serie><nNF>9</nNF>"
        "<dhEmi>2026-12-15T11:03:09-03:00</dhEmi><tpEmis>9</tpEmis><tpAmb>1</tpAmb>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    EXPECT_TRUE(containsRun(listing, {line("0x106", "NFC-e nº 9 Série 2 15/12/2026 11:03:09"),
                                      "0x100|", "attributes|0x100"}));
    EXPECT_TRUE(containsRun(listing, {line("0x106", "EMITIDA EM CONTINGÊNCIA")}));
    for (const std::string& entry : listing) EXPECT_EQ(entry.find("Protocolo"), std::string::npos);
}

TEST_F(NfceTest, TheSummaryLeavesOutOnlyTheItemDetail) {
    for (int type : {int('S'), int('s'), int('F'), int('x'), 0}) {
        device_->writes.clear();
        ASSERT_EQ(print(NfceDocument(), type), 1);
        std::vector<std::string> listing = receiptListing();
        bool summary = type == 'S' || type == 's';
        EXPECT_EQ(containsRun(listing, {line("0x02", "1001 PÃO FRANCÊS")}), !summary) << type;
        EXPECT_EQ(containsRun(listing, {line("0x06", "Código | Descrição")}), !summary) << type;
        EXPECT_TRUE(containsRun(listing, {padded("0x02", "Qtde. total de itens", "1")})) << type;
        EXPECT_TRUE(containsRun(listing, {"raster|28x224"})) << type;
    }
}

TEST_F(NfceTest, ControlCharactersInTextsPrintAsBlanks) {
    NfceDocument document;
    // Escape, other control bytes, a tab, DEL, a character reference to a
    // control byte, a line end inside a value printed on one line; white
    // space around the values is trimmed.
    document.items =
        "<det nItem=\"1\"><prod><cProd>\t1\x7F</cProd>"
        "<xProd>  PÃO\x1B"
        "d\x01"
        "FRANCÊS&#x1D;V\r\nX  </xProd><uCom>U\x0CN</uCom>"
        "<qCom>1</qCom><vUnCom>1</vUnCom><vProd>1</vProd></prod></det>";
    document.emit = "<emit><xNome>A\x1B@B</xNome></emit>";
    // A line end inside a value that prints on one line is a blank there.
    document.dest = "<dest><CPF>41258736900</CPF><xNome>ANA\nMARIA</xNome></dest>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    EXPECT_TRUE(containsRun(listing, {line("0x10A", "A @B"), line("0x102", "A @B")}));
    EXPECT_TRUE(containsRun(listing, {line("0x106", "CONSUMIDOR CPF 412.587.369-00"),
                                      line("0x102", "ANA"), line("0x102", "MARIA")}));
    EXPECT_TRUE(containsRun(
        listing, {line("0x02", "1  PÃO d FRANCÊS V X"), padded("0x02", "", "1 U N x 1,00  1,00")}));
    // No byte below a blank but the line ends, and no DEL, between the
    // commands of any line.
    for (const ListingEntry& entry : parseCommandFile(device_->writes[0])) {
        if (entry.kind != ListingEntry::Kind::Line) continue;
        for (char c : entry.text) {
            unsigned char byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << entry.text;
        }
    }
}

TEST_F(NfceTest, LongValuesAreCutAtTheirWidthNeverInsideACharacter) {
    NfceDocument document;
    // "1 " and 45 letters leave room for the Ç and not for what follows it.
    std::string description = std::string(45, 'A') + "ÇÃO FINAL";
    document.items = "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>" + description +
                     "</xProd><uCom>UN</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1</vProd>"
                     "</prod></det>";
    std::string trade = std::string(23, 'B') + "ÃÃ";
    document.emit = "<emit><xFant>" + trade + "</xFant><xNome>X</xNome></emit>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    EXPECT_TRUE(containsRun(listing, {line("0x02", "1 " + std::string(45, 'A') + "Ç")}));
    // Double width: 24 columns, the word wider than them broken at 24.
    EXPECT_TRUE(
        containsRun(listing, {line("0x10A", std::string(23, 'B') + "Ã"), line("0x10A", "Ã")}));
}

TEST_F(NfceTest, TheAccessKeyIsElevenGroupsOfFour) {
    for (int columns : {48, 64}) {
        libraryState().lineColumns = columns;
        device_->writes.clear();
        ASSERT_EQ(print(NfceDocument()), 1);
        std::vector<std::string> listing = receiptListing();
        auto at = std::find(listing.begin(), listing.end(),
                            line("0x102", "https://www.nfce.fazenda.sp.gov.br/consulta"));
        ASSERT_NE(at, listing.end());
        std::string groups;
        for (auto next = at + 1; next != listing.end() && next->rfind("0x102|", 0) == 0; ++next)
            groups += (groups.empty() ? "" : " ") + next->substr(6);
        ASSERT_EQ(groups.size(), 54u) << columns;
        std::string digits;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (i % 5 == 4) {
                EXPECT_EQ(groups[i], ' ') << groups;
            } else {
                digits += groups[i];
            }
        }
        EXPECT_EQ(digits, kNfceKey);
    }
}

TEST_F(NfceTest, OneWriteOfTheReceiptThenTheModeResetTheFeedAndTheCut) {
    libraryState().cutFeedLines = 7;
    libraryState().logEnabled = 1;
    std::string path = writeDocument(NfceDocument().xml());
    ASSERT_EQ(ZAL_ImprimeNFCe(path.c_str(), 's'), 1);
    ASSERT_GE(device_->writes.size(), 2u);
    TXML2DanfeNFCe receipt;
    receipt.receiptType = 0;
    ASSERT_EQ(receipt.load(path.c_str()), NfceRefusal::None);
    receipt.build();
    EXPECT_TRUE(device_->writes[0] == receipt.output.bytes);
    EXPECT_EQ(device_->writes[1], std::string("\x1B\x21\x00", 3));
    std::string rest;
    for (std::size_t i = 2; i < device_->writes.size(); ++i) rest += device_->writes[i];
    EXPECT_EQ(rest, std::string("\r\n\r\n\r\n\r\n\x1D\x56\x00", 11));
    EXPECT_EQ(libraryState().cutFeedLines, 3);
    std::vector<std::string> records = logRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), "Funcao: ZAL_ImprimeNFCe, Parametro(s) " + path + ", s");
    EXPECT_EQ(records.back(), "Funcao: ZAL_ImprimeNFCe, Retorno: 1");
}

struct RefusalCase {
    const char* name;
    std::string xml;  // empty: no file at all
};

NfceDocument withIde(const std::string& ide) {
    NfceDocument document;
    document.ide = ide;
    return document;
}

const RefusalCase kRefusalCases[] = {
    {"MissingFile", ""},
    {"NotWellFormed", NfceDocument().xml().substr(0, 300)},
    {"MoreThanOneRoot", NfceDocument().xml() + NfceDocument().nfe()},
    // Text beside the root is not well-formed XML, though tinyxml2 takes it
    // before the root.
    {"TextBeforeTheRoot", "lixo " + NfceDocument().xml().substr(NfceDocument().xml().find('<', 1))},
    {"AnotherModel", withIde("<mod>55</mod><nNF>1</nNF><tpEmis>1</tpEmis>").xml()},
    {"NoModel", withIde("<nNF>1</nNF>").xml()},
    {"NoInfNFe",
     "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFeSupl/></NFe></nfeProc>"},
    {"NfeProcWithoutNFe",
     "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><protNFe/></nfeProc>"},
    {"AnotherRoot", "<CFe><infCFe><ide><mod>65</mod></ide></infCFe></CFe>"},
    {"AnotherNamespace",
     "<NFe xmlns=\"http://example.com/nfe\"><infNFe><ide><mod>65</mod></ide></infNFe></NFe>"},
    {"NoNamespace", "<NFe><infNFe><ide><mod>65</mod></ide></infNFe></NFe>"},
    {"Empty", " "},
};

class NfceRefusalTest : public NfceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NfceRefusalTest, NothingIsPrinted) {
    const RefusalCase& refusal = GetParam();
    std::string path =
        refusal.xml.empty() ? directory_->file("missing.xml") : writeDocument(refusal.xml);
    EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 0);
    EXPECT_EQ(ZAL_ImprimeNFCe(path.c_str(), 'S'), 0);
    EXPECT_TRUE(device_->writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, NfceRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NfceTest, AClosedPortPrintsNothing) {
    std::string path = writeDocument(NfceDocument().xml());
    libraryState().portClosed = 1;
    EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 0);
    EXPECT_TRUE(device_->writes.empty());
}

TEST_F(NfceTest, ANullPathIsRefused) {
    EXPECT_EQ(VEK_ImprimeNFCe(nullptr, 'F'), 0);
    EXPECT_TRUE(device_->writes.empty());
}

TEST_F(NfceTest, AFailedWriteIsReported) {
    // The receipt's own write, the mode reset, the cut after its eight feed bytes.
    for (int failing : {1, 2, 11}) {
        device_->writes.clear();
        device_->failWriteNumber = failing;
        EXPECT_EQ(print(NfceDocument()), 0) << failing;
    }
    device_->writes.clear();
    device_->failWriteNumber = 0;
    EXPECT_EQ(print(NfceDocument()), 1);
}

// The NFC-e builds its lines in memory with the receipts' one line writer:
// for every combination of the bits, the same bytes as the CF-e's writer puts
// in its command file.
class NfceAttributeTest : public ReceiptTest {};

TEST_F(NfceAttributeTest, TheBytesOfTheCfeLineWriter) {
    constexpr unsigned kBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80, 0x100};
    TXML2DanfeSAT& cfe = receiptFor(saleDocument(""));
    TXML2DanfeNFCe nfce;
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned attributes = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (mask & (1u << bit)) attributes |= kBits[bit];
        }
        cfe.writeAttributes(attributes);
        nfce.writeAttributes(attributes);
    }
    EXPECT_TRUE(closeAndRead() == nfce.output.bytes);
}

TEST(NfceTextTest, DatesQuantitiesAndPaymentCodes) {
    EXPECT_EQ(nfceDateTime("2026-12-15T10:42:17-03:00"), "15/12/2026 10:42:17");
    EXPECT_EQ(nfceDateTime("2026-12-15T10:42:17"), "15/12/2026 10:42:17");
    EXPECT_EQ(nfceDateTime("15/12/2026"), "15/12/2026");
    EXPECT_EQ(nfceDateTime("2026-12-15 10:42:17"), "2026-12-15 10:42:17");
    EXPECT_EQ(nfceQuantity("2.0000"), "2");
    EXPECT_EQ(nfceQuantity("0.7500"), "0,75");
    EXPECT_EQ(nfceQuantity("1.2345"), "1,2345");
    EXPECT_EQ(nfceMoney("9999999.99"), "9999999,99");
    EXPECT_EQ(nfceMoney(""), "0,00");
    for (auto [code, label] : std::vector<std::pair<const char*, const char*>>{
             {"01", "Dinheiro"},
             {"1", "Dinheiro"},
             {"05", "Crédito Loja"},
             {"13", "Vale Combustível"},
             {"15", "Boleto Bancário"},
             {"16", "Depósito Bancário"},
             {"18", "Transferência bancária, Carteira Digital"},
             {"90", "Sem pagamento"},
             {"99", "Outros"},
             {"06", "Outros"},
             {"", "Outros"},
             {"1a", "Outros"},
             {"-1", "Outros"}})
        EXPECT_STREQ(paymentLabel(code), label) << code;
}

TEST(NfceTextTest, WrappingBreaksAtBlanksAndKeepsLineEnds) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrapText("uma duas tres", 8), (Lines{"uma duas", "tres"}));
    EXPECT_EQ(wrapText("abcdefghij", 4), (Lines{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrapText("a\r\nb\nc", 10), (Lines{"a", "b", "c"}));
    EXPECT_EQ(wrapText("ÇÇÇÇÇ", 2), (Lines{"ÇÇ", "ÇÇ", "Ç"}));
    EXPECT_EQ(wrapText("", 5), (Lines{""}));
    EXPECT_EQ(fitText("ÃÃÃ", 2), "ÃÃ");
}

}  // namespace
}  // namespace quilvane::testing
