// SPDX-License-Identifier: LGPL-2.1-or-later
// The two receipt exports end to end through a recording device: the
// command file, its sending, the mode reset, the cut, the messages and the
// call log; and the command file's place and creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "frame/call_log.h"
#include "platform/platform.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kGolden = QUILVANE_SAT_GOLDEN;
const std::string kSale = kGolden + "/sale.xml";
const std::string kCancellation = kGolden + "/cancellation.xml";
const std::string kModeReset("\x1B\x21\x00", 3);
const std::string kFullCut("\x1D\x56\x00", 3);

std::vector<std::string> cutWrites(int feedLines) {
    std::vector<std::string> writes;
    for (int i = 0; i <= feedLines; ++i) {
        writes.push_back("\r");
        writes.push_back("\n");
    }
    writes.push_back(kFullCut);
    return writes;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ReceiptJobTest : public ReceiptTest {
  protected:
    std::vector<std::string> sentListing() {
        return describe(parseCommandFile(device_->writes.empty() ? "" : device_->writes[0]));
    }
};

TEST_F(ReceiptJobTest, ASaleSendsTheCommandFileThenResetsFeedsAndCuts) {
    libraryState().cutFeedLines = 5;
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    std::string file = readFile(commandFilePath());
    ASSERT_FALSE(file.empty());
    std::vector<std::string> expected = {file, kModeReset};
    for (const std::string& write : cutWrites(3)) expected.push_back(write);
    EXPECT_EQ(device_->writes, expected);
    // The receipt's feed stays for later cuts.
    EXPECT_EQ(libraryState().cutFeedLines, 3);
}

// With PaginaCodigo naming 860 the receipt's text is in code page 860, and
// letters 850 lacks in that position print as well: Ã is 8E, not C7.
TEST_F(ReceiptJobTest, TheNamedCodePageIsTheReceiptsToo) {
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(sentListing(), "0x108|PADARIA S\xC7O JO\xC7O"));
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "860"), 1);
    device_->writes.clear();
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    std::vector<std::string> lines = sentListing();
    EXPECT_TRUE(contains(lines, "0x108|PADARIA S\x8EO JO\x8EO")) << lines.size();
    // Without PaginaCodigo the receipt stays on 850 whatever the host text's
    // encoding.
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "850"), 1);
    ASSERT_EQ(VEK_DefineOpcao("CodificacaoTexto", "cp1252"), 1);
    device_->writes.clear();
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(sentListing(), "0x108|PADARIA S\xC7O JO\xC7O"));
}

TEST_F(ReceiptJobTest, TheSaleSectionsComeInTheirOrder) {
    ASSERT_EQ(ZAL_ImprimeSAT(kSale.c_str(), 'x'), 1);
    std::vector<std::string> lines = sentListing();
    auto position = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    };
    std::vector<int> order = {position("0x104|Extrato No. 000042"),
                              position("0x02| # | COD"),
                              position("0x04|Total bruto itens"),
                              position("0x01|Dinheiro"),
                              position("0x02|OBSERVACOES DO CONTRIBUINTE"),
                              position("0x02|Val. Aprox. Tributos R$ 24,45 (32,05%)"),
                              position("0x106|SAT No. 000.123.456")};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_GE(order[i], 0) << i;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << i;
        }
    }
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("other|", 0), std::string::npos);
}

TEST_F(ReceiptJobTest, SummaryReceiptsHaveNoItemsAndNoPayments) {
    for (int type : {'S', 's'}) {
        device_->writes.clear();
        ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), type), 1);
        std::vector<std::string> lines = sentListing();
        EXPECT_FALSE(contains(
            lines, "0x02| # | COD | DESC | QTD | UN | VL UN R$ | (VL TR R$)* | VL ITEM R$"));
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("0x01|Dinheiro", 0) == 0; }),
            0);
        EXPECT_TRUE(contains(lines, "0x04|TOTAL R$" + std::string(35, ' ') + "76,28"));
        EXPECT_TRUE(contains(lines, "0x02|OBSERVACOES DO CONTRIBUINTE"));
    }
}

struct OtherDocumentCase {
    const char* name;
    bool cancellation;  // printed with VEK_ImprimeSAT_Cancelamento, else VEK_ImprimeSAT
    std::string xml;    // empty: the fixture of the other job
    const char* reason;
};
void PrintTo(const OtherDocumentCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kNfce =
    "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe1\">"
    "<ide><mod>65</mod></ide></infNFe></NFe></nfeProc>";
const char* const kNoInfCFe = "o elemento raiz nao tem infCFe";

const OtherDocumentCase kOtherDocumentCases[] = {
    {"SaleOfAnotherRoot", false, "<a/>", kNoInfCFe},
    {"SaleWithoutInfCFe", false, "<CFe><outro/></CFe>", kNoInfCFe},
    {"SaleWithInfCFeDeeper", false, "<CFe><x><infCFe/></x></CFe>", kNoInfCFe},
    {"SaleOfAnNfce", false, kNfce, kNoInfCFe},
    {"SaleOfACancellation", false, "", "e um cancelamento (CFeCanc)"},
    {"CancellationOfAnotherRoot", true, "<a/>", kNoInfCFe},
    {"CancellationOfAnNfce", true, kNfce, kNoInfCFe},
    {"CancellationOfASale", true, "", "infCFe sem chCanc: nao e um cancelamento"},
};

class OtherDocumentTest : public ReceiptJobTest,
                          public ::testing::WithParamInterface<OtherDocumentCase> {};

// Any well-formed XML used to print as a full receipt with blank fields and
// give 1: a failure reported as success, on an official-looking receipt.
TEST_P(OtherDocumentTest, IsRefusedWithItsReasonAndNothingSent) {
    const OtherDocumentCase& c = GetParam();
    directory_->write("impressao_danfe_sat.bin", "previous");
    std::string path = c.xml.empty() ? (c.cancellation ? kSale : kCancellation)
                                     : writeDocument("<?xml version=\"1.0\"?>\n" + c.xml);
    StdoutCapture output;
    EXPECT_EQ(c.cancellation ? VEK_ImprimeSAT_Cancelamento(path.c_str(), "", "")
                             : VEK_ImprimeSAT(path.c_str(), 'F'),
              0);
    EXPECT_NE(output.text().find(std::string("CF-e nao impresso: ") + c.reason + "\n"),
              std::string::npos);
    EXPECT_TRUE(device_->writes.empty());
    EXPECT_EQ(readFile(commandFilePath()), "previous");
}

INSTANTIATE_TEST_SUITE_P(Documents, OtherDocumentTest, ::testing::ValuesIn(kOtherDocumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands at the path is looked at before anything opens it; a folder is
// on every system.
TEST_F(ReceiptJobTest, AFolderIsRefusedBeforeItIsOpened) {
    std::string folder = directory_->file("documents");
    expectEveryReceiptRefuses(folder, "e uma pasta, nao um arquivo",
                              [&] { std::filesystem::create_directories(folder); });
}

TEST_F(ReceiptJobTest, AMissingOrBrokenDocumentSendsNothingAndKeepsThePreviousFile) {
    directory_->write("impressao_danfe_sat.bin", "previous");
    std::string broken = writeDocument("<CFe><infCFe>", "broken.xml");
    // tinyxml2 loads these without an error, but XML has exactly one root.
    std::string sale = readFile(kSale);
    std::string joined =
        writeDocument(sale.substr(sale.find("<CFe")) + sale.substr(sale.find("<CFe")), "two.xml");
    std::string comment = writeDocument("<?xml version=\"1.0\"?>\n<!-- CFe -->\n", "comment.xml");
    std::string textBefore = writeDocument("CFe " + sale.substr(sale.find("<CFe")), "text.xml");
    for (const std::string& path :
         {directory_->file("missing.xml"), broken, joined, comment, textBefore}) {
        EXPECT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 0);
        EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(path.c_str(), "", "N"), 0);
    }
    EXPECT_EQ(VEK_ImprimeSAT(nullptr, 'F'), 0);
    EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(device_->writes.empty());
    EXPECT_EQ(readFile(commandFilePath()), "previous");
}

TEST_F(ReceiptJobTest, AClosedPortPrintsNothingAndLeavesTheTemporaryDirectoryAlone) {
    libraryState().portClosed = 1;
    StdoutCapture output;
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
    EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", "N"), 0);
    EXPECT_EQ(output.text(), "DLL VEK->Recebido " + kSale + "\n para imprimir S@T tipo 70 \n" +
                                 "DLL VEK valor block: 1\n");
    EXPECT_TRUE(device_->writes.empty());
    EXPECT_FALSE(std::filesystem::exists(commandFilePath()));
}

TEST_F(ReceiptJobTest, TheSaleTellsItsStepsOnStandardOutput) {
    StdoutCapture output;
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'S'), 1);
    std::string text = output.text();
    std::string path = directory_->path() + platform::pathSeparator() + "impressao_danfe_sat.bin";
    std::string start = "DLL VEK->Recebido " + kSale + "\n para imprimir S@T tipo 83 \n" +
                        "DLL VEK valor block: 0\n" + "TempDir Impressoras: " + directory_->path() +
                        "\n" + "Arquivo " + path + " aberto com sucesso. id=";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_NE(text.find("Enviar para impressora...\n"), std::string::npos);
}

TEST_F(ReceiptJobTest, BothCallsAreLoggedWithTheirParameters) {
    setLogEnabled(true);
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    ASSERT_EQ(ZAL_ImprimeSAT_Cancelamento(kCancellation.c_str(), "motivo", "N"), 1);
    std::vector<std::string> records = logRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), "Funcao: ZAL_ImprimeSAT, Parametro(s) " + kSale + ", F");
    EXPECT_TRUE(contains(records, "Funcao: ZAL_ImprimeSAT, Retorno: 1"));
    EXPECT_TRUE(contains(records, "Funcao: ZAL_ImprimeSAT_Cancelamento, Parametro(s) " +
                                      kCancellation + ", motivo, N"));
    EXPECT_EQ(records.back(), "Funcao: ZAL_ImprimeSAT_Cancelamento, Retorno: 1");
}

TEST_F(ReceiptJobTest, AFailedSendReportsNotDone) {
    device_->failWriteNumber = 1;
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
    // The mode reset and the cut are still given.
    ASSERT_GE(device_->writes.size(), 2u);
    EXPECT_EQ(device_->writes[1], kModeReset);
    EXPECT_EQ(device_->writes.back(), kFullCut);

    device_->writes.clear();
    EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", ""), 0);
}

TEST_F(ReceiptJobTest, ACommandFileThatCannotBeCreatedReportsNotDone) {
    ScopedEnvironment temp("TEMP", directory_->file("no-such-directory"));
    StdoutCapture output;
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
    std::string text = output.text();
    EXPECT_NE(text.find("Falha ao abrir arquivo "), std::string::npos);
    EXPECT_NE(text.find("Arquivo saida, fechado\n"), std::string::npos);
    // No receipt bytes; the mode reset and the cut follow as after any sale.
    std::vector<std::string> expected = {kModeReset};
    for (const std::string& write : cutWrites(3)) expected.push_back(write);
    EXPECT_EQ(device_->writes, expected);
}

TEST_F(ReceiptJobTest, ATemporaryDirectoryTooLongForItsFieldIsRefusedAndNamed) {
    for (std::size_t length : {600u, 5000u}) {
        device_->writes.clear();
        std::string directory = directory_->path() + "/" + std::string(length, 'd');
        ScopedEnvironment temp("TEMP", directory);
        StdoutCapture output;
        EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
        std::string path = directory + platform::pathSeparator() + "impressao_danfe_sat.bin";
        EXPECT_NE(output.text().find("Falha ao abrir arquivo " + path.substr(0, 1023) +
                                     " para gravacao\n"),
                  std::string::npos)
            << length;
        EXPECT_EQ(device_->writes.front(), kModeReset);
    }
}

TEST_F(ReceiptJobTest, ControlBytesInTheDocumentArePrintedAsBlanks) {
    // GS V A cuts the paper, ESC p pulses the drawer: in the document's texts
    // they are data. Each text below holds some, through character
    // references and as raw bytes.
    const std::string cut = "&#x1D;V&#x41;";
    std::string path = writeDocument(
        saleDocument("<ide><nCFe>42" + cut + "</nCFe><assinaturaQRCODE>Ab" + cut +
                         "</assinaturaQRCODE></ide>"
                         "<emit><xFant>LOJA" +
                         cut +
                         "</xFant><xNome>Nome\x1Bp\x01</xNome></emit>"
                         "<det nItem=\"1\"><prod><cProd>7\x7F</cProd><xProd>CAFE" +
                         cut +
                         "</xProd><qCom>1</qCom><uCom>U&#x1b;</uCom><vUnCom>5</vUnCom>"
                         "<vProd>5</vProd></prod></det>"
                         "<total><vCFe>5.00</vCFe></total>"
                         "<pgto><MP><cMP>01</cMP><vMP>5.00" +
                         cut + "</vMP></MP></pgto><infAdic><infCpl>linha&#x9;um\nlinha" + cut +
                         "dois</infCpl></infAdic>",
                     "CFe3524011234567800019559000012345000001123456&#x10;"));
    ASSERT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 1);
    std::vector<ListingEntry> entries = parseCommandFile(device_->writes.at(0));
    std::vector<std::string> lines = describe(entries);
    for (const ListingEntry& entry : entries) {
        EXPECT_NE(entry.kind, ListingEntry::Kind::Other);
        if (entry.kind != ListingEntry::Kind::Line) continue;
        for (char c : entry.text) {
            unsigned char byte = static_cast<unsigned char>(c);
            EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\n' || byte == '\r')
                << "byte " << static_cast<int>(byte) << " in " << entry.text;
        }
    }
    for (const char* line : {"0x108|LOJA VA", "0x102|Nome p ", "0x104|Extrato No. 42 VA",
                             "0x02|001 7  CAFE VA", "0x02|linha um\nlinha VAdois",
                             "0x106|3524 0112 3456 7800 0195 5900 0012 3450 0000 1123 456 ",
                             "barcode|{B000012345000001123456 "})
        EXPECT_TRUE(contains(lines, line)) << line;
}

struct QrCodeNotMadeCase {
    const char* name;
    bool folderAtTheImage;  // a folder stands at qrCodeSAT.bmp
    std::size_t keyDigits;  // digits of the document's key
    const char* message;
};

class QrCodeNotMadeTest : public ReceiptJobTest,
                          public ::testing::WithParamInterface<QrCodeNotMadeCase> {};

TEST_P(QrCodeNotMadeTest, TheReceiptIsNotSentAndTheResultIsZero) {
    const QrCodeNotMadeCase& c = GetParam();
    std::string image = directory_->file("qrCodeSAT.bmp");
    if (c.folderAtTheImage) std::filesystem::create_directory(image);
    std::string path = writeDocument(
        saleDocument("<total><vCFe>1.00</vCFe></total>", "CFe" + std::string(c.keyDigits, '7')));
    StdoutCapture output;
    EXPECT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 0);
    EXPECT_NE(output.text().find(c.message), std::string::npos) << output.text();
    // The mode reset and the cut, as after any receipt that was not sent.
    std::vector<std::string> expected = {kModeReset};
    for (const std::string& write : cutWrites(3)) expected.push_back(write);
    EXPECT_EQ(device_->writes, expected);
    // A folder is left as it was; a code that could not be encoded makes no file.
    EXPECT_EQ(std::filesystem::is_directory(image), c.folderAtTheImage);
    EXPECT_EQ(std::filesystem::exists(image), c.folderAtTheImage);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, QrCodeNotMadeTest,
    ::testing::Values(QrCodeNotMadeCase{"FolderAtTheImage", true, 44, "Unable to open file"},
                      QrCodeNotMadeCase{"ContentTooLong", false, 20000, "NULL returned"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptJobTest, TheNextReceiptReplacesTheCommandFile) {
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    std::string sale = readFile(commandFilePath());
    ASSERT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", ""), 1);
    std::string cancellation = readFile(commandFilePath());
    EXPECT_NE(sale, cancellation);
    // The sale's file, ESC ! 0, four line ends and the cut; then the
    // cancellation's file.
    ASSERT_GE(device_->writes.size(), 12u);
    EXPECT_EQ(device_->writes[0], sale);
    EXPECT_EQ(device_->writes[11], cancellation);
}

TEST_F(ReceiptJobTest, ACancellationSendsTheFileResetsAndCutsWithoutChangingTheFeed) {
    libraryState().cutFeedLines = 1;
    EXPECT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "nota", "N"), 1);
    std::string file = readFile(commandFilePath());
    std::vector<std::string> expected = {file, kModeReset};
    for (const std::string& write : cutWrites(1)) expected.push_back(write);
    EXPECT_EQ(device_->writes, expected);
    EXPECT_EQ(libraryState().cutFeedLines, 1);

    std::vector<std::string> lines = sentListing();
    EXPECT_TRUE(contains(lines, "0x104|CANCELAMENTO"));
    EXPECT_TRUE(contains(lines, "0x44|TOTAL R$ 76,28"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("0x106|SAT No. ", 0) == 0; }),
              2);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("barcode|", 0) == 0; }),
              4);
}

struct TestMarkCase {
    const char* name;
    const char* argument;
    bool marked;
};

class CancellationTestMarkTest : public ReceiptJobTest,
                                 public ::testing::WithParamInterface<TestMarkCase> {};

TEST_P(CancellationTestMarkTest, OnlyACapitalNMarksATestDocument) {
    ASSERT_EQ(VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", GetParam().argument), 1);
    EXPECT_EQ(contains(sentListing(), "0x104|= Teste ="), GetParam().marked);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CancellationTestMarkTest,
                         ::testing::Values(TestMarkCase{"CapitalN", "N", true},
                                           TestMarkCase{"LowerN", "n", false},
                                           TestMarkCase{"Empty", "", false},
                                           TestMarkCase{"TwoN", "NN", false},
                                           TestMarkCase{"Null", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptJobTest, ASaleOfATestEnvironmentHasTheMarker) {
    std::string path = writeDocument(saleDocument("<ide><tpAmb>2</tpAmb></ide>"));
    ASSERT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 1);
    EXPECT_TRUE(contains(sentListing(), "0x104|= Teste ="));
}

}  // namespace
}  // namespace quilvane::testing
