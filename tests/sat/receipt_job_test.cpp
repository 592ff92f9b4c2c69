// The two receipt exports end to end through a recording device: the
// command file, its sending, the mode reset, the cut, the messages and the
// call log; and the command file's place and creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/platform.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kFixtures = QUILVANE_SAT_FIXTURES;
const std::string kSale = kFixtures + "/sale.xml";
const std::string kCancellation = kFixtures + "/cancellation.xml";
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
                              position("0x02|Val. Aprox. Tributos R$ 24,46"),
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

TEST_F(ReceiptJobTest, ADocumentWithoutInfCFeIsPrintedWithEmptyFields) {
    std::string path = writeDocument("<CFe><outro/></CFe>");
    EXPECT_EQ(VEK_ImprimeSAT(path.c_str(), 'F'), 1);
    std::vector<std::string> lines = sentListing();
    EXPECT_TRUE(contains(lines, "0x104|Extrato No. "));
    EXPECT_TRUE(contains(lines, "0x106|SAT No. "));
}

TEST_F(ReceiptJobTest, AMissingOrBrokenDocumentSendsNothingAndKeepsThePreviousFile) {
    directory_->write("impressao_danfe_sat.bin", "previous");
    std::string broken = writeDocument("<CFe><infCFe>", "broken.xml");
    for (const std::string& path : {directory_->file("missing.xml"), broken}) {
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
    libraryState().logEnabled = 1;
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

TEST_F(ReceiptJobTest, ATemporaryDirectoryTooLongForItsFieldIsRefused) {
    ScopedEnvironment temp("TEMP", directory_->path() + "/" + std::string(600, 'd'));
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
    EXPECT_EQ(device_->writes.front(), kModeReset);
}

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
