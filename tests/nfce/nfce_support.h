// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the NFC-e receipt tests: documents built from their parts, the
// receipt read back from a recording device as a listing of lines and
// raster bands.
#pragma once

#include <string>
#include <vector>

#include "library_fixture.h"
#include "receipt_support.h"

namespace quilvane::testing {

inline const std::string kNfceKey = "35261231857429000123650010000000771000000776";

// An NFC-e document, each part replaceable by a test.
struct NfceDocument {
    std::string ide =
        "<cUF>35</cUF><mod>65</mod><serie>1</serie><nNF>77</nNF>"
        "<dhEmi>2026-12-15T10:42:17-03:00</dhEmi><tpEmis>1</tpEmis><tpAmb>1</tpAmb>";
    std::string emit =
        "<emit><CNPJ>31857429000123</CNPJ><xNome>PADARIA PÃO DOURADO LTDA</xNome>"
        "<xFant>PÃO DOURADO</xFant><enderEmit><xLgr>RUA DA CONCEIÇÃO</xLgr><nro>1250</nro>"
        "<xBairro>CENTRO</xBairro><xMun>CAMPINAS</xMun><UF>SP</UF></enderEmit>"
        "<IE>244381957113</IE></emit>";
    std::string dest;
    std::string items =
        "<det nItem=\"1\"><prod><cProd>1001</cProd><xProd>PÃO FRANCÊS</xProd><uCom>KG</uCom>"
        "<qCom>0.7500</qCom><vUnCom>18.9000000000</vUnCom><vProd>14.18</vProd></prod></det>";
    std::string total =
        "<total><ICMSTot><vProd>14.18</vProd><vDesc>0.00</vDesc><vFrete>0.00</vFrete>"
        "<vSeg>0.00</vSeg><vOutro>0.00</vOutro><vNF>14.18</vNF></ICMSTot></total>";
    std::string payments =
        "<pag><detPag><tPag>01</tPag><vPag>20.00</vPag></detPag>"
        "<vTroco>5.82</vTroco></pag>";
    std::string additional;
    std::string qrCode =
        "https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + kNfceKey + "|2|1|1|0FAE622C06B39BBA";
    std::string urlChave = "https://www.nfce.fazenda.sp.gov.br/consulta";
    std::string protocol =
        "<protNFe versao=\"4.00\"><infProt><chNFe>" + kNfceKey +
        "</chNFe><dhRecbto>2026-12-15T10:42:59-03:00</dhRecbto><nProt>135260000000077</nProt>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
        "</infProt></protNFe>";
    // false: the NFe alone, as in contingency before the authorisation.
    bool authorised = true;
    std::string key = kNfceKey;
    // infNFe's versao.
    std::string version = "4.00";

    std::string nfe() const;
    std::string xml() const;
};

// The text as the receipt prints it: code page 850.
std::string printed(const std::string& utf8);

// A loaded library with an open recording device of lineColumns columns.
class NfceTest : public LibraryTest {
  protected:
    void SetUp() override;

    // Writes xml to a file of the test directory; its path.
    std::string writeDocument(const std::string& xml, const std::string& name = "nfce.xml");
    // Prints the document with VEK_ImprimeNFCe; its result.
    int print(const NfceDocument& document, int receiptType = 'F');
    // The receipt as sent (the first write), described line by line.
    std::vector<std::string> receiptListing() const;

    RecordingDevice* device_ = nullptr;
};

// Whether lines holds expected as one unbroken run.
bool containsRun(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

}  // namespace quilvane::testing
