// SPDX-License-Identifier: LGPL-2.1-or-later
// The examples, printed through the command-line host to the virtual
// printer: each job comes out as a receipt, and the QR codes on the CF-e and
// the NFC-e sales' paper read back as their documents' QR content.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "document_qr.h"
#include "receipt_output.h"
#include "run_cli_linux.h"
#include "test_printer.h"
#include "vprinter_support.h"

namespace quilvane::testing {
namespace {

using vprinter::testing::haveZbarimg;
using vprinter::testing::readSymbols;

class ExamplesLinuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quilvane-examples-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        printer_.setReceiptSink([this](const vprinter::Receipt& receipt) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                receipts_.push_back(receipt);
            }
            cut_.notify_all();
        });
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    int print(const std::vector<std::string>& job) {
        std::vector<std::string> arguments = {"--port", kAddress};
        arguments.insert(arguments.end(), job.begin(), job.end());
        return runProgram(QUILVANE_CLI, arguments, directory_.string(),
                          {"TEMP=" + directory_.string()})
            .status;
    }
    // The printer may still be taking the last bytes when the host exits.
    bool waitForReceipts(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cut_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return receipts_.size() >= count; });
    }

    static constexpr const char* kAddress = "127.0.6.240";
    std::filesystem::path directory_;
    // Declared before the printer and its transport: the transport's thread
    // calls the receipt sink until the transport is destroyed, first.
    std::mutex mutex_;
    std::condition_variable cut_;
    std::vector<vprinter::Receipt> receipts_;
    TestPrinter printer_;
    TcpTransport server_{printer_, kAddress};
};

TEST_F(ExamplesLinuxTest, EveryExamplePrintsAndTheSalesQrCodeReadsBack) {
    ASSERT_TRUE(server_.listening());
    const std::string examples = QUILVANE_EXAMPLES;
    ASSERT_EQ(print({"sat", examples + "/cfe/sale.xml"}), 0);
    ASSERT_EQ(print({"sat-cancel", examples + "/cfe/cancellation.xml"}), 0);
    ASSERT_EQ(print({"sat", examples + "/cfe/sale-100-items.xml"}), 0);
    ASSERT_EQ(print({"tag", "--file", examples + "/tagged-text.txt"}), 0);
    ASSERT_EQ(print({"image", examples + "/logo.png", "cut"}), 0);
    ASSERT_EQ(print({"nfce", examples + "/nfce/sale.xml"}), 0);
    ASSERT_EQ(print({"nfce", examples + "/nfce/contingency.xml", "--summary"}), 0);
    // A CF-e is no NFC-e: nothing is printed and the host says why.
    EXPECT_EQ(print({"nfce", examples + "/cfe/sale.xml"}), 1);
    // Each job ends with its own cut.
    ASSERT_TRUE(waitForReceipts(7));

    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(receipts_.size(), 7u);
    EXPECT_NE(receipts_[5].textRendering().find("Valor a Pagar R$"), std::string::npos);
    EXPECT_NE(receipts_[6].textRendering().find("Pendente de autoriza"), std::string::npos);
    const vprinter::Receipt& sale = receipts_[0];
    EXPECT_NE(sale.textRendering().find("TOTAL R$"), std::string::npos);
    EXPECT_NE(receipts_[1].textRendering().find("CANCELAMENTO"), std::string::npos);
    EXPECT_NE(receipts_[2].textRendering().find("100 "), std::string::npos);

    const std::filesystem::path png = directory_ / "sale.png";
    std::vector<std::uint8_t> encoded = vprinter::encodePng(sale.paper);
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.data()),
               static_cast<std::streamsize>(encoded.size()));
    if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    std::vector<std::string> qr = readSymbols(png.string(), "qrcode");
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_EQ(qr[0], cfeQrContent(examples + "/cfe/sale.xml"));
    EXPECT_EQ(readSymbols(png.string(), "code128").size(), 2u);

    // The NFC-e sale's QR code reads back as the document's qrCode text.
    const std::filesystem::path nfcePng = directory_ / "nfce.png";
    std::vector<std::uint8_t> nfceEncoded = vprinter::encodePng(receipts_[5].paper);
    std::ofstream(nfcePng, std::ios::binary)
        .write(reinterpret_cast<const char*>(nfceEncoded.data()),
               static_cast<std::streamsize>(nfceEncoded.size()));
    const std::string qrCode = nfceQrContent(examples + "/nfce/sale.xml");
    ASSERT_FALSE(qrCode.empty());
    std::vector<std::string> nfceQr = readSymbols(nfcePng.string(), "qrcode");
    ASSERT_EQ(nfceQr.size(), 1u);
    EXPECT_EQ(nfceQr[0], qrCode);
}

}  // namespace
}  // namespace quilvane::testing
