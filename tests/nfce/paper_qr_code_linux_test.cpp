// SPDX-License-Identifier: LGPL-2.1-or-later
// The QR code of each example NFC-e on 58 and 80 mm paper, full and summary,
// drawn by the virtual printer and read by a real QR decoder (zbarimg): it
// holds exactly the document's infNFeSupl/qrCode.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <string>
#include <vector>

#include "document_qr.h"
#include "frame/library_state.h"
#include "nfce_support.h"
#include "paper_cases.h"
#include "quilvane.h"
#include "receipt_output.h"
#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::testing {
namespace {

using vprinter::testing::haveZbarimg;
using vprinter::testing::readSymbols;

class NfcePaperQrCodeLinuxTest : public NfceTest, public ::testing::WithParamInterface<PaperParam> {
  protected:
    void SetUp() override {
        NfceTest::SetUp();
        if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh)";
    }
};

TEST_P(NfcePaperQrCodeLinuxTest, TheQrCodeReadsBackToTheDocuments) {
    const auto& [document, paper, type] = GetParam();
    libraryState().lineColumns = paper.printerColumns;
    ASSERT_EQ(VEK_DefineOpcao("LarguraPapel", paper.paper), 1);
    std::string path = std::string(QUILVANE_NFCE_EXAMPLES) + "/" + document;
    ASSERT_EQ(VEK_ImprimeNFCe(path.c_str(), type), 1);
    ASSERT_FALSE(device_->writes.empty());

    vprinter::VirtualPrinter printer;
    printer.receive(device_->writes[0]);
    printer.finish();
    std::vector<vprinter::Receipt> receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    std::vector<std::uint8_t> png = vprinter::encodePng(receipts[0].paper);
    std::string file = directory_->file("receipt.png");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::vector<std::string> symbols = readSymbols(file, "qrcode");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0], nfceQrContent(path));
}

INSTANTIATE_TEST_SUITE_P(Examples, NfcePaperQrCodeLinuxTest, paperParams(), paperParamName);

}  // namespace
}  // namespace quilvane::testing
