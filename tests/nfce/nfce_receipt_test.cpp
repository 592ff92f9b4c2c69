// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e through a recording device: each division's lines and
// attributes, the texts made printable and cut at their widths, the sending
// in one write followed by the mode reset, the feed and the cut, and every
// refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame/call_log.h"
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
    int columns;                        // the printer's (lineColumns)
    std::vector<std::string> expected;  // one unbroken run of the listing
    const char* paper = "80";           // LarguraPapel
};

const std::string kDashes42(42, '-');

const DivisionCase kDivisionCases[] = {
    {"Header",
     [](NfceDocument&) {},
     48,
     {"0x40|", line("0x128", "PÃO DOURADO"), line("0x120", "PADARIA PÃO DOURADO LTDA"),
      line("0x120", "RUA DA CONCEIÇÃO, 1250, CENTRO, CAMPINAS - SP"),
      line("0x120", "CNPJ 31.857.429/0001-23 IE 244381957113"), "0x21|" + kDashes48}},
    {"HeaderWithoutTradeNameAndWithComplement",
     [](NfceDocument& d) {
         d.emit =
             "<emit><CPF>12345678909</CPF><xNome>JOSÉ DA SILVA</xNome><enderEmit>"
             "<xLgr>RUA A</xLgr><nro>1</nro><xCpl>LOJA 2</xCpl><xMun>CAMPINAS</xMun>"
             "<UF>SP</UF></enderEmit></emit>";
     },
     48,
     {"0x40|", line("0x128", "JOSÉ DA SILVA"), line("0x120", "JOSÉ DA SILVA"),
      line("0x120", "RUA A, 1, LOJA 2, CAMPINAS - SP"), line("0x120", "CPF 123.456.789-09"),
      "0x21|" + kDashes48}},
    {"TitleBrokenAtABlank",
     [](NfceDocument&) {},
     48,
     {line("0x124", "DANFE NFC-e - Documento Auxiliar da Nota Fiscal"),
      line("0x124", "de Consumidor Eletrônica"), "0x21|" + kDashes48}},
    {"ItemDetail",
     [](NfceDocument&) {},
     48,
     {line("0x24", "Código | Descrição"), padded("0x24", "", "Qtde | UN | Vl Unit | Vl Total"),
      line("0x20", "1001 PÃO FRANCÊS"), padded("0x20", "", "0,75 KG x 18,90  14,18"),
      "0x21|" + kDashes48}},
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
     {line("0x20", "7 BOLO"), padded("0x20", "", "2 UN x 16,00  32,00"),
      padded("0x20", "Desconto", "-2,00"), padded("0x20", "Acréscimo", "+3,50"),
      line("0x20", "8 CAFÉ"), padded("0x20", "", "1,234 UN x 10,00  12,34"), "0x21|" + kDashes48}},
    {"Totals",
     [](NfceDocument& d) {
         d.total =
             "<total><ICMSTot><vProd>148.39</vProd><vDesc>3.37</vDesc>"
             "<vFrete>1.00</vFrete><vSeg>0.50</vSeg><vOutro>2.00</vOutro>"
             "<vNF>148.52</vNF></ICMSTot></total>";
     },
     48,
     {padded("0x20", "Qtde. total de itens", "1"), padded("0x20", "Valor total R$", "148,39"),
      padded("0x20", "Desconto R$", "3,37"), padded("0x20", "Acréscimos R$", "3,50"),
      padded("0x24", "Valor a Pagar R$", "148,52"),
      padded("0x24", "FORMA DE PAGAMENTO", "VALOR PAGO R$")}},
    {"TotalsWithoutDiscountOrCharges",
     [](NfceDocument&) {},
     48,
     {padded("0x20", "Valor total R$", "14,18"), padded("0x24", "Valor a Pagar R$", "14,18")}},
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
     {padded("0x24", "FORMA DE PAGAMENTO", "VALOR PAGO R$"), padded("0x20", "Dinheiro", "50,00"),
      padded("0x20", "Cartão de Crédito", "60,00"),
      padded("0x20", "Pagamento Instantâneo (PIX)", "40,00"), padded("0x20", "Outros", "1,00"),
      padded("0x20", "Troco R$", "1,48"), "0x21|" + kDashes48}},
    {"PaymentsOfTheLayoutBeforeDetPag",
     [](NfceDocument& d) {
         d.payments =
             "<pag><tPag>04</tPag><vPag>10.00</vPag></pag>"
             "<pag><tPag>99</tPag><vPag>4.18</vPag></pag>";
     },
     48,
     {padded("0x24", "FORMA DE PAGAMENTO", "VALOR PAGO R$"),
      padded("0x20", "Cartão de Débito", "10,00"), padded("0x20", "Outros", "4,18"),
      padded("0x20", "Troco R$", "0,00"), "0x21|" + kDashes48}},
    {"APaymentLabelWiderThanTheLine",
     [](NfceDocument& d) {
         d.payments = "<pag><detPag><tPag>19</tPag><vPag>14.18</vPag></detPag></pag>";
     },
     48,
     {line("0x20", "Programa de fidelidade, Cashback, Crédito"), line("0x20", "Virtual"),
      padded("0x20", "", "14,18"), padded("0x20", "Troco R$", "0,00"), "0x21|" + kDashes48}},
    {"ConsultationByKeyOn48Columns",
     [](NfceDocument&) {},
     48,
     {line("0x124", "Consulte pela Chave de Acesso em"),
      line("0x102", "https://www.nfce.fazenda.sp.gov.br/consulta"),
      line("0x102", "3526 1231 8574 2900 0123 6500 1000 0000 7710 0000 0776"),
      "0x21|" + kDashes48}},
    {"ConsultationByKeyOn64Columns",
     [](NfceDocument&) {},
     64,
     {line("0x102", "https://www.nfce.fazenda.sp.gov.br/consulta"),
      line("0x102", "3526 1231 8574 2900 0123 6500 1000 0000 7710 0000 0776"),
      "0x03|" + std::string(64, '-')}},
    // On 58 mm the URL breaks after a separator and the key between its
    // groups, six then five.
    {"ConsultationByKeyOn58mm",
     [](NfceDocument&) {},
     48,
     {line("0x124", "Consulte pela Chave de Acesso em"),
      line("0x102", "https://www.nfce.fazenda.sp.gov.br/"), line("0x102", "consulta"),
      line("0x102", "3526 1231 8574 2900 0123 6500"), line("0x102", "1000 0000 7710 0000 0776"),
      "0x03|" + kDashes42},
     "58"},
    {"AUrlBrokenOnlyAtItsSeparators",
     [](NfceDocument& d) {
         d.urlChave =
             "http://www.homologacao.nfce.fazenda.ba.gov.br/servicos/nfce/"
             "modulos/geral/NFCEC_consulta_chave_acesso.aspx?tpAmb=2&chave=x";
     },
     48,
     {line("0x102", "http://www.homologacao.nfce.fazenda.ba."),
      line("0x102", "gov.br/servicos/nfce/modulos/geral/"),
      line("0x102", "NFCEC_consulta_chave_acesso.aspx?tpAmb=2&"), line("0x102", "chave=x")},
     "58"},
    {"ItemsAndTotalsOn58mm",
     [](NfceDocument&) {},
     48,
     {line("0x06", "Código | Descrição"), padded("0x06", "", "Qtde | UN | Vl Unit | Vl Total", 42),
      line("0x02", "1001 PÃO FRANCÊS"), padded("0x02", "", "0,75 KG x 18,90  14,18", 42),
      "0x03|" + kDashes42, padded("0x02", "Qtde. total de itens", "1", 42)},
     "58"},
    {"HeaderOn58mm",
     [](NfceDocument&) {},
     48,
     {"0x40|", line("0x128", "PÃO DOURADO"), line("0x120", "PADARIA PÃO DOURADO LTDA"),
      line("0x120", "RUA DA CONCEIÇÃO, 1250, CENTRO,"), line("0x120", "CAMPINAS - SP"),
      line("0x120", "CNPJ 31.857.429/0001-23 IE"), line("0x120", "244381957113"),
      "0x03|" + kDashes42, line("0x124", "DANFE NFC-e - Documento Auxiliar"),
      line("0x124", "da Nota Fiscal de Consumidor"), line("0x124", "Eletrônica")},
     "58"},
    // A printer of 64 columns keeps them only on the 80 mm paper.
    {"APrinterOf64ColumnsOn58mm",
     [](NfceDocument&) {},
     64,
     {line("0x02", "1001 PÃO FRANCÊS"), padded("0x02", "", "0,75 KG x 18,90  14,18", 42),
      "0x03|" + kDashes42},
     "58"},
    {"ConsumerNotIdentified",
     [](NfceDocument&) {},
     48,
     {line("0x124", "CONSUMIDOR NÃO IDENTIFICADO"), "0x21|" + kDashes48}},
    {"ConsumerByCpf",
     [](NfceDocument& d) {
         d.dest = "<dest><CPF>41258736900</CPF><xNome>MARIA DA CONCEIÇÃO</xNome></dest>";
     },
     48,
     {line("0x124", "CONSUMIDOR CPF: 412.587.369-00"), line("0x120", "MARIA DA CONCEIÇÃO"),
      "0x21|" + kDashes48}},
    {"ConsumerByCnpj",
     [](NfceDocument& d) { d.dest = "<dest><CNPJ>19765432000111</CNPJ></dest>"; },
     48,
     {line("0x124", "CONSUMIDOR CNPJ: 19.765.432/0001-11"), "0x21|" + kDashes48}},
    {"ForeignConsumer",
     [](NfceDocument& d) {
         d.dest = "<dest><idEstrangeiro>X1234567</idEstrangeiro><xNome>JOHN</xNome></dest>";
     },
     48,
     {line("0x124", "CONSUMIDOR Id. Estrangeiro: X1234567"), line("0x120", "JOHN")}},
    {"ConsumerByNameOnly",
     [](NfceDocument& d) { d.dest = "<dest><xNome>ANA</xNome></dest>"; },
     48,
     {line("0x124", "CONSUMIDOR"), line("0x120", "ANA"), "0x21|" + kDashes48}},
    {"IdentificationAndAuthorisation",
     [](NfceDocument&) {},
     48,
     {line("0x124", "NFC-e nº 77 Série 1 15/12/2026 10:42:17"),
      line("0x120", "Protocolo de Autorização: 135260000000077"),
      line("0x120", "Data de Autorização: 15/12/2026 10:42:59"), "0x100|", "attributes|0x100"}},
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
     {"attributes|0x40", "0x01|",
      padded("0x02", "Tributos Totais Incidentes (Lei Federal 12.741/2012): R$", "2,59", 64),
      line("0x20", "Obrigado pela preferência! Volte sempre."),
      line("0x20", "Trocas em até 7 dias.")}},
    {"TaxesOnOneLineOf64",
     [](NfceDocument& d) {
         d.total = "<total><ICMSTot><vNF>1.00</vNF><vTotTrib>0.18</vTotTrib></ICMSTot></total>";
     },
     64,
     {padded("0x02", "Tributos Totais Incidentes (Lei Federal 12.741/2012): R$", "0,18", 64)}},
    // Every amount with its thousands dots, the quantity with its decimals
    // and none.
    {"AmountsWithThousandsDots",
     [](NfceDocument& d) {
         d.items =
             "<det nItem=\"1\"><prod><cProd>9</cProd><xProd>FORNO</xProd><uCom>UN</uCom>"
             "<qCom>11.0020</qCom><vUnCom>1500.0049999999</vUnCom><vProd>16503.00</vProd>"
             "<vDesc>1000.00</vDesc><vOutro>1250.5</vOutro></prod></det>";
         d.total =
             "<total><ICMSTot><vProd>16503.00</vProd><vDesc>1000.00</vDesc><vOutro>1250.50"
             "</vOutro><vNF>16753.50</vNF><vTotTrib>1234567.89</vTotTrib></ICMSTot></total>";
         d.payments =
             "<pag><detPag><tPag>01</tPag><vPag>17000.00</vPag></detPag>"
             "<vTroco>246.50</vTroco></pag>";
     },
     64,
     {line("0x02", "9 FORNO"), padded("0x02", "", "11,002 UN x 1.500,00  16.503,00", 64),
      padded("0x02", "Desconto", "-1.000,00", 64), padded("0x02", "Acréscimo", "+1.250,50", 64),
      "0x03|" + std::string(64, '-'), padded("0x02", "Qtde. total de itens", "1", 64),
      padded("0x02", "Valor total R$", "16.503,00", 64),
      padded("0x02", "Desconto R$", "1.000,00", 64),
      padded("0x02", "Acréscimos R$", "1.250,50", 64),
      padded("0x06", "Valor a Pagar R$", "16.753,50", 64),
      padded("0x06", "FORMA DE PAGAMENTO", "VALOR PAGO R$", 64),
      padded("0x02", "Dinheiro", "17.000,00", 64), padded("0x02", "Troco R$", "246,50", 64)}},
    {"TaxesWithThousandsDots",
     [](NfceDocument& d) {
         d.total =
             "<total><ICMSTot><vNF>1.00</vNF><vTotTrib>1234567.89</vTotTrib></ICMSTot></total>";
     },
     64,
     {line("0x02", "Tributos Totais Incidentes (Lei Federal 12.741/2012): R$"),
      padded("0x02", "", "1.234.567,89", 64)}},
    {"OtherPaymentsWithTheirDescriptionAndTheNewCodes",
     [](NfceDocument& d) {
         d.payments =
             "<pag><detPag><tPag>99</tPag><xPag>Vale Cultura</xPag><vPag>4.00</vPag></detPag>"
             "<detPag><tPag>20</tPag><vPag>5.00</vPag></detPag>"
             "<detPag><tPag>22</tPag><vPag>5.18</vPag></detPag></pag>";
     },
     48,
     {padded("0x20", "Outros - Vale Cultura", "4,00"), padded("0x20", "PIX Estático", "5,00"),
      padded("0x20", "Pagamento Eletrônico não Informado", "5,18"),
      padded("0x20", "Troco R$", "0,00"), "0x21|" + kDashes48}},
    // Before version 4.00 there was no change to show.
    {"NoChangeLineBeforeVersion4",
     [](NfceDocument& d) {
         d.version = "3.10";
         d.payments = "<pag><tPag>01</tPag><vPag>14.18</vPag></pag>";
     },
     48,
     {padded("0x20", "Dinheiro", "14,18"), "0x21|" + kDashes48}},
    {"ConsumerWithDeliveryAddress",
     [](NfceDocument& d) {
         d.dest =
             "<dest><CPF>41258736900</CPF><xNome>MARIA DA CONCEIÇÃO</xNome><enderDest>"
             "<xLgr>AVENIDA BRASIL</xLgr><nro>77</nro><xCpl>APTO 12</xCpl><xBairro>JARDIM"
             "</xBairro><cMun>3509502</cMun><xMun>CAMPINAS</xMun><UF>SP</UF></enderDest></dest>";
     },
     48,
     {line("0x124", "CONSUMIDOR CPF: 412.587.369-00"), line("0x120", "MARIA DA CONCEIÇÃO"),
      line("0x120", "AVENIDA BRASIL, 77, APTO 12, JARDIM, CAMPINAS -"), line("0x120", "SP"),
      "0x21|" + kDashes48}},
    // The tax authority's messages: the issuer's and the authorisation's.
    {"FiscalMessages",
     [](NfceDocument& d) {
         d.additional =
             "<infAdic><infAdFisco>Documento emitido por ME ou EPP optante pelo Simples"
             "</infAdFisco><infCpl>Volte sempre</infCpl></infAdic>";
         d.protocol.insert(d.protocol.find("</infProt>"),
                           "<cMsg>1</cMsg><xMsg>Cupom sorteio 1234</xMsg>");
     },
     48,
     {padded("0x20", "Troco R$", "5,82"), "0x21|" + kDashes48,
      line("0x120", "Documento emitido por ME ou EPP optante pelo"), line("0x120", "Simples"),
      line("0x120", "Cupom sorteio 1234"), "0x21|" + kDashes48,
      line("0x124", "Consulte pela Chave de Acesso em")}},
};

class NfceDivisionTest : public NfceTest, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(NfceDivisionTest, LinesAndAttributes) {
    const DivisionCase& division = GetParam();
    libraryState().lineColumns = division.columns;
    ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", division.paper), 1);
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
     {line("0x124", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR"), line("0x124", "FISCAL"),
      "0x21|" + kDashes48}},
    // The contingency is not this division's: it is below the issuer and
    // the identification.
    {"Contingency", "1", "9", {}},
    {"HomologationInContingency",
     "2",
     "4",
     {line("0x124", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR"), line("0x124", "FISCAL"),
      "0x21|" + kDashes48}},
};

class NfceMessageTest : public NfceTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NfceMessageTest, TheFiscalMessageFollowsEnvironmentAndEmission) {
    const MessageCase& message = GetParam();
    NfceDocument document;
    document.ide = std::string("<mod>65</mod><serie>1</serie><nNF>77</nNF><tpEmis>") +
                   message.tpEmis + "</tpEmis><tpAmb>" + message.tpAmb + "</tpAmb>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> expected = {padded("0x20", "Troco R$", "5,82"), "0x21|" + kDashes48};
    expected.insert(expected.end(), message.lines.begin(), message.lines.end());
    expected.push_back(line("0x124", "Consulte pela Chave de Acesso em"));
    EXPECT_TRUE(containsRun(receiptListing(), expected));
}

INSTANTIATE_TEST_SUITE_P(Messages, NfceMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EmissionCase {
    const char* name;
    const char* tpEmis;
    // The protocol's cStat; empty: the NFe alone, without protocol.
    const char* status;
    std::vector<std::string> belowIssuer;     // between the issuer's separator and the title
    std::vector<std::string> identification;  // from the NFC-e number to the QR code
};

const std::string kNumber = line("0x124", "NFC-e nº 77 Série 1 15/12/2026 10:42:17");
const std::string kProtocol = line("0x120", "Protocolo de Autorização: 135260000000077");
const std::string kAuthorised = line("0x120", "Data de Autorização: 15/12/2026 10:42:59");
const std::string kOffline = line("0x124", "EMITIDA EM CONTINGÊNCIA");
const std::string kPending = line("0x124", "Pendente de autorização");
const std::string kEpecLine = line("0x124", "DANFE-NFC-e Impresso em contingência - EPEC");

const EmissionCase kEmissionCases[] = {
    {"Normal", "1", "100", {}, {kNumber, kProtocol, kAuthorised, "0x100|"}},
    {"NormalAuthorisedOutOfTime", "1", "150", {}, {kNumber, kProtocol, kAuthorised, "0x100|"}},
    {"OfflinePending",
     "9",
     "",
     {kOffline, "0x21|" + kDashes48},
     {kNumber, kOffline, kPending, "0x100|"}},
    // Authorised later: the protocol, not "pending".
    {"OfflineAuthorised",
     "9",
     "100",
     {kOffline, "0x21|" + kDashes48},
     {kNumber, kOffline, kProtocol, kAuthorised, "0x100|"}},
    // A protocol that authorises nothing is no protocol to print.
    {"OfflineWithARejection",
     "9",
     "204",
     {kOffline, "0x21|" + kDashes48},
     {kNumber, kOffline, kPending, "0x100|"}},
    {"Epec",
     "4",
     "",
     {kEpecLine, "0x21|" + kDashes48},
     {kNumber, kEpecLine, line("0x120", "Regularmente recebido pela administração"),
      line("0x120", "tributária autorizadora"),
      line("0x120", "Entrada em contingência: 15/12/2026 10:40:05"), "0x100|"}},
};

class NfceEmissionTest : public NfceTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(NfceEmissionTest, TheContingencyBelowTheIssuerAndTheIdentification) {
    const EmissionCase& emission = GetParam();
    NfceDocument document;
    document.ide = std::string(
                       "<mod>65</mod><serie>1</serie><nNF>77</nNF>"
                       "<dhEmi>2026-12-15T10:42:17-03:00</dhEmi><tpEmis>") +
                   emission.tpEmis +
                   "</tpEmis><tpAmb>1</tpAmb><dhCont>2026-12-15T10:40:05-03:00</dhCont>";
    document.authorised = *emission.status != '\0';
    std::string& protocol = document.protocol;
    protocol.replace(protocol.find("<cStat>100"), 10, std::string("<cStat>") + emission.status);
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    std::vector<std::string> header = {line("0x120", "CNPJ 31.857.429/0001-23 IE 244381957113"),
                                       "0x21|" + kDashes48};
    header.insert(header.end(), emission.belowIssuer.begin(), emission.belowIssuer.end());
    header.push_back(line("0x124", "DANFE NFC-e - Documento Auxiliar da Nota Fiscal"));
    std::string all;
    for (const std::string& entry : listing) all += entry + "\n";
    EXPECT_TRUE(containsRun(listing, header)) << all;
    EXPECT_TRUE(containsRun(listing, emission.identification)) << all;
    // Nowhere else: twice below the issuer and the identification, or not at all.
    std::size_t expected = emission.belowIssuer.empty() ? 0 : 2;
    EXPECT_EQ(std::count(listing.begin(), listing.end(),
                         emission.belowIssuer.empty() ? kOffline : emission.belowIssuer.front()),
              expected);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), kPending),
              std::count(emission.identification.begin(), emission.identification.end(), kPending));
}

INSTANTIATE_TEST_SUITE_P(Emissions, NfceEmissionTest, ::testing::ValuesIn(kEmissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NfceTest, AContingencyDocumentWithoutProtocolHasNoAuthorisationLines) {
    NfceDocument document;
    document.authorised = false;
    document.ide =
        "<mod>65</mod><serie>2</serie><nNF>9</nNF>"
        "<dhEmi>2026-12-15T11:03:09-03:00</dhEmi><tpEmis>9</tpEmis><tpAmb>1</tpAmb>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    EXPECT_TRUE(containsRun(
        listing, {line("0x124", "NFC-e nº 9 Série 2 15/12/2026 11:03:09"),
                  line("0x124", "EMITIDA EM CONTINGÊNCIA"),
                  line("0x124", "Pendente de autorização"), "0x100|", "attributes|0x100"}));
    for (const std::string& entry : listing) EXPECT_EQ(entry.find("Protocolo"), std::string::npos);
}

TEST_F(NfceTest, TheSummaryLeavesOutOnlyTheItemDetail) {
    for (int type : {int('S'), int('s'), int('F'), int('x'), 0}) {
        device_->writes.clear();
        ASSERT_EQ(print(NfceDocument(), type), 1);
        std::vector<std::string> listing = receiptListing();
        bool summary = type == 'S' || type == 's';
        EXPECT_EQ(containsRun(listing, {line("0x20", "1001 PÃO FRANCÊS")}), !summary) << type;
        EXPECT_EQ(containsRun(listing, {line("0x24", "Código | Descrição")}), !summary) << type;
        EXPECT_TRUE(containsRun(listing, {padded("0x20", "Qtde. total de itens", "1")})) << type;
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
    EXPECT_TRUE(containsRun(listing, {line("0x128", "A @B"), line("0x120", "A @B")}));
    EXPECT_TRUE(containsRun(listing, {line("0x124", "CONSUMIDOR CPF: 412.587.369-00"),
                                      line("0x120", "ANA"), line("0x120", "MARIA")}));
    // The description is wrapped: its line end starts a line.
    EXPECT_TRUE(containsRun(listing, {line("0x20", "1  PÃO d FRANCÊS V"), line("0x20", "X"),
                                      padded("0x20", "", "1 U N x 1,00  1,00")}));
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

TEST_F(NfceTest, LongValuesWrapAtBlanksAndAreCutOnlyInAWordWiderThanTheLine) {
    NfceDocument document;
    // The description goes on as many lines as it needs, broken at blanks;
    // a code or word wider than the line is broken at the width, never
    // inside a character: "1 " and 45 letters leave room for the Ç.
    std::string description = std::string(45, 'A') + "ÇÃO FINAL DO AMBIENTE DE HOMOLOGAÇÃO";
    std::string code = std::string(47, '7') + "ÇÇ";
    document.items = "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>" + description +
                     "</xProd><uCom>UN</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1</vProd>"
                     "</prod></det><det nItem=\"2\"><prod><cProd>" +
                     code +
                     "</cProd><xProd>X</xProd><uCom>UN</uCom><qCom>1</qCom><vUnCom>1</vUnCom>"
                     "<vProd>1</vProd></prod></det>";
    std::string trade = std::string(23, 'B') + "ÃÃ";
    document.emit = "<emit><xFant>" + trade + "</xFant><xNome>X</xNome></emit>";
    ASSERT_EQ(print(document), 1);
    std::vector<std::string> listing = receiptListing();
    EXPECT_TRUE(containsRun(listing, {line("0x20", "1"), line("0x20", std::string(45, 'A') + "ÇÃO"),
                                      line("0x20", "FINAL DO AMBIENTE DE HOMOLOGAÇÃO"),
                                      padded("0x20", "", "1 UN x 1,00  1,00")}));
    EXPECT_TRUE(containsRun(listing, {line("0x20", std::string(47, '7') + "Ç"), line("0x20", "Ç X"),
                                      padded("0x20", "", "1 UN x 1,00  1,00")}));
    // Double width: 24 columns, the word wider than them broken at 24.
    EXPECT_TRUE(
        containsRun(listing, {line("0x128", std::string(23, 'B') + "Ã"), line("0x128", "Ã")}));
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
    setLogEnabled(true);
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
    // What follows "NFC-e nao impressa: " on standard output; empty: not checked.
    std::string reason;
};

NfceDocument withIde(const std::string& ide) {
    NfceDocument document;
    document.ide = ide;
    return document;
}

std::string documentWith(const std::function<void(NfceDocument&)>& change) {
    NfceDocument document;
    change(document);
    return document.xml();
}

// The default document with its total to pay replaced.
std::string withTotal(const std::string& vNF) {
    return documentWith([&](NfceDocument& d) {
        d.total = "<total><ICMSTot><vProd>14.18</vProd><vNF>" + vNF + "</vNF></ICMSTot></total>";
    });
}

// The default document whose protocol has status and reason.
std::string withStatus(const std::string& status, const std::string& reason) {
    return documentWith([&](NfceDocument& d) {
        std::size_t at = d.protocol.find("<cStat>");
        d.protocol.replace(at, d.protocol.find("</infProt>") - at,
                           "<cStat>" + status + "</cStat><xMotivo>" + reason + "</xMotivo>");
    });
}

const std::string kBadAmount = "valor que nao e um numero decimal: ";

const RefusalCase kRefusalCases[] = {
    {"MissingFile", "", "arquivo ausente, ilegivel ou XML mal formado"},
    {"NotWellFormed", NfceDocument().xml().substr(0, 300),
     "arquivo ausente, ilegivel ou XML mal formado"},
    {"MoreThanOneRoot", NfceDocument().xml() + NfceDocument().nfe(), "mais de um elemento raiz"},
    // Text beside the root is not well-formed XML, though tinyxml2 takes it
    // before the root.
    {"TextBeforeTheRoot", "lixo " + NfceDocument().xml().substr(NfceDocument().xml().find('<', 1)),
     "arquivo ausente, ilegivel ou XML mal formado"},
    {"AnotherModel", withIde("<mod>55</mod><nNF>1</nNF><tpEmis>1</tpEmis>").xml(),
     "modelo diferente de 65"},
    {"NoModel", withIde("<nNF>1</nNF>").xml(), "modelo diferente de 65"},
    {"NoInfNFe",
     "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFeSupl/></NFe></nfeProc>",
     "NFe sem infNFe"},
    {"NfeProcWithoutNFe",
     "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><protNFe/></nfeProc>",
     "nao e uma NF-e (nfeProc ou NFe)"},
    {"AnotherRoot", "<CFe><infCFe><ide><mod>65</mod></ide></infCFe></CFe>",
     "nao e uma NF-e (nfeProc ou NFe)"},
    {"AnotherNamespace",
     "<NFe xmlns=\"http://example.com/nfe\"><infNFe><ide><mod>65</mod></ide></infNFe></NFe>",
     "nao e uma NF-e (nfeProc ou NFe)"},
    {"NoNamespace", "<NFe><infNFe><ide><mod>65</mod></ide></infNFe></NFe>",
     "nao e uma NF-e (nfeProc ou NFe)"},
    {"Empty", " ", "arquivo ausente, ilegivel ou XML mal formado"},
    {"NoAccessKey", documentWith([](NfceDocument& d) { d.key = ""; }),
     "infNFe sem a chave de acesso (Id)"},
    {"AShortAccessKey", documentWith([](NfceDocument& d) { d.key.pop_back(); }),
     "infNFe sem a chave de acesso (Id)"},
    {"NoQrCode", documentWith([](NfceDocument& d) { d.qrCode = " "; }), "sem infNFeSupl/qrCode"},
    // Longer than any QR code symbol holds at level M.
    {"AQrCodeTooLong", documentWith([](NfceDocument& d) { d.qrCode.resize(2413, 'a'); }),
     "qrCode nao cabe em um QR Code"},
    {"UseDenied", withStatus("110", "Uso Denegado"), "uso denegado: cStat 110 - Uso Denegado"},
    {"UseDeniedForTheIssuer", withStatus("301", "Uso Denegado: Irregularidade fiscal do emitente"),
     "uso denegado: cStat 301 - Uso Denegado: Irregularidade fiscal do emitente"},
    {"UseDeniedForTheConsumer",
     withStatus("302", "Uso Denegado: Irregularidade fiscal do destinatário"),
     "uso denegado: cStat 302 - Uso Denegado: Irregularidade fiscal do destinatário"},
    {"ATotalOfNan", withTotal("nan"), kBadAmount + "vNF: nan"},
    {"ATotalOfInf", withTotal("inf"), kBadAmount + "vNF: inf"},
    {"ATotalWithAnExponent", withTotal("1e300"), kBadAmount + "vNF: 1e300"},
    {"ATotalOf42Digits", withTotal(std::string(40, '9') + ".99"),
     kBadAmount + "vNF: " + std::string(40, '9') + ".99"},
    {"ANegativeTotal", withTotal("-14.18"), kBadAmount + "vNF: -14.18"},
    {"ATotalWithADecimalComma", withTotal("14,18"), kBadAmount + "vNF: 14,18"},
    {"ATotalWithThreeDecimals", withTotal("14.180"), kBadAmount + "vNF: 14.180"},
    {"ATotalEndingInThePoint", withTotal("14."), kBadAmount + "vNF: 14."},
    {"AQuantityWithAnExponent",
     documentWith([](NfceDocument& d) { d.items.replace(d.items.find("0.7500"), 6, "75e-2"); }),
     kBadAmount + "prod/qCom: 75e-2"},
    {"AUnitValueOfElevenDecimals", documentWith([](NfceDocument& d) {
         d.items.replace(d.items.find("18.9000000000"), 13, "18.90000000000");
     }),
     kBadAmount + "prod/vUnCom: 18.90000000000"},
    {"AChangeOfNan",
     documentWith([](NfceDocument& d) { d.payments.replace(d.payments.find("5.82"), 4, "NaN"); }),
     kBadAmount + "vTroco: NaN"},
};

class NfceRefusalTest : public NfceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NfceRefusalTest, NothingIsPrinted) {
    const RefusalCase& refusal = GetParam();
    std::string path =
        refusal.xml.empty() ? directory_->file("missing.xml") : writeDocument(refusal.xml);
    StdoutCapture output;
    EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), 'F'), 0);
    // The summary, which prints no item, refuses the same documents.
    EXPECT_EQ(ZAL_ImprimeNFCe(path.c_str(), 'S'), 0);
    EXPECT_TRUE(device_->writes.empty());
    if (!refusal.reason.empty()) {
        std::string expected = "NFC-e nao impressa: " + refusal.reason + "\n";
        std::string text = output.text();
        EXPECT_NE(text.find(expected + expected), std::string::npos) << text;
    }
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
    EXPECT_EQ(formatQuantity("2.0000"), "2");
    EXPECT_EQ(formatQuantity("0.7500"), "0,75");
    EXPECT_EQ(formatQuantity("1.2345"), "1,2345");
    EXPECT_EQ(nfceMoney("9999999.99"), "9.999.999,99");
    EXPECT_EQ(nfceMoney(""), "0,00");
    for (auto [code, label] : std::vector<std::pair<const char*, const char*>>{
             {"01", "Dinheiro"},
             {"1", "Dinheiro"},
             {"02", "Cheque"},
             {"03", "Cartão de Crédito"},
             {"04", "Cartão de Débito"},
             {"05", "Crédito Loja (Cartão da Loja)"},
             {"10", "Vale Alimentação"},
             {"11", "Vale Refeição"},
             {"12", "Vale Presente"},
             {"13", "Vale Combustível"},
             {"14", "Duplicata Mercantil"},
             {"15", "Boleto Bancário"},
             {"16", "Depósito Bancário"},
             {"17", "Pagamento Instantâneo (PIX)"},
             {"18", "Transferência bancária, Carteira Digital"},
             {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
             {"20", "PIX Estático"},
             {"21", "Crédito em Loja"},
             {"22", "Pagamento Eletrônico não Informado"},
             {"90", "Sem pagamento"},
             {"99", "Outros"},
             {"06", "Outros"},
             {"23", "Outros"},
             {"", "Outros"},
             {"1a", "Outros"},
             {"-1", "Outros"}})
        EXPECT_STREQ(paymentLabel(code), label) << code;
}

TEST(NfceTextTest, AmountsFromTheirDecimalText) {
    struct Row {
        const char* text;
        const AmountForm* form;
        const char* shown;  // null: not an amount of the form
    };
    const Row rows[] = {
        {"1500.00", &kValueForm, "1.500,00"},
        {"1500", &kValueForm, "1.500,00"},
        {"0.05", &kValueForm, "0,05"},
        {"999.9", &kValueForm, "999,90"},
        {"1000000", &kValueForm, "1.000.000,00"},
        {"9999999999999.99", &kValueForm, "9.999.999.999.999,99"},
        {"0009999999999999.99", &kValueForm, "9.999.999.999.999,99"},
        {"", &kValueForm, "0,00"},
        {"18.9000000000", &kUnitValueForm, "18,90"},
        {"0.0050000000", &kUnitValueForm, "0,01"},
        {"0.0049999999", &kUnitValueForm, "0,00"},
        {"99999999999.9999999999", &kUnitValueForm, "100.000.000.000,00"},
        {"10000000000000.00", &kValueForm, nullptr},
        {"1.005", &kValueForm, nullptr},
        {"nan", &kValueForm, nullptr},
        {"inf", &kValueForm, nullptr},
        {"1e3", &kValueForm, nullptr},
        {"0x10", &kValueForm, nullptr},
        {"-1.00", &kValueForm, nullptr},
        {"+1.00", &kValueForm, nullptr},
        {" 1.00", &kValueForm, nullptr},
        {"1.2.3", &kValueForm, nullptr},
        {".50", &kValueForm, nullptr},
        {"1.", &kValueForm, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isAmount(row.text, *row.form), row.shown != nullptr) << row.text;
        if (row.shown) {
            EXPECT_EQ(formatCents(amountCents(row.text, *row.form)), row.shown) << row.text;
        }
    }
    // Quantities keep their decimals and take no thousands dot.
    EXPECT_EQ(formatQuantity("11.002"), "11,002");
    EXPECT_EQ(formatQuantity("1500.0000"), "1500");
    EXPECT_EQ(formatQuantity("00.5"), "0,5");
    EXPECT_EQ(formatQuantity(""), "0");
    EXPECT_FALSE(isAmount("1.23456", kQuantityForm));
}

TEST(NfceTextTest, WrappingBreaksAtBlanksAndKeepsLineEnds) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrapText("uma duas tres", 8), (Lines{"uma duas", "tres"}));
    EXPECT_EQ(wrapText("abcdefghij", 4), (Lines{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrapText("a\r\nb\nc", 10), (Lines{"a", "b", "c"}));
    EXPECT_EQ(wrapText("ÇÇÇÇÇ", 2), (Lines{"ÇÇ", "ÇÇ", "Ç"}));
    EXPECT_EQ(wrapText("", 5), (Lines{""}));
    EXPECT_EQ(fitText("ÃÃÃ", 2), "ÃÃ");
    // URLs and keys also break just after a separator, the last the line
    // holds; a run without one is cut at the width.
    const LineBreaks url = LineBreaks::Separators;
    EXPECT_EQ(wrapText("https://a.b/cd?x=1&y=2", 8, url),
              (Lines{"https://", "a.b/cd?", "x=1&y=2"}));
    EXPECT_EQ(wrapText("ab/cdef", 4), (Lines{"ab/c", "def"}));
    EXPECT_EQ(wrapText("ab/cdef", 4, url), (Lines{"ab/", "cdef"}));
    EXPECT_EQ(wrapText("abc/defghijkl", 4, url), (Lines{"abc/", "defg", "hijk", "l"}));
    EXPECT_EQ(wrapText("a.b c/d", 5, url), (Lines{"a.b", "c/d"}));
}

}  // namespace
}  // namespace quilvane::testing
