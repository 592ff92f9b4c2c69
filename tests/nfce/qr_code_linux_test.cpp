// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e printed on the virtual printer over loopback TCP: the paper
// it draws, read by a real QR decoder (zbarimg), holds exactly the document's
// qrCode text.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "document_qr.h"
#include "library_fixture.h"
#include "nfce_support.h"
#include "quilvane.h"
#include "receipt_output.h"
#include "test_printer.h"
#include "vprinter_support.h"

namespace quilvane::testing {
namespace {

using vprinter::testing::haveZbarimg;
using vprinter::testing::readSymbols;

class NfceQrCodeLinuxTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (!haveZbarimg()) GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh)";
        printer_.setReceiptSink([this](const vprinter::Receipt& receipt) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                receipts_.push_back(receipt);
            }
            cut_.notify_all();
        });
        // Each test runs as a CTest case of its own, in parallel with the
        // others: each has an address of its own.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        int host = 1;
        for (const char* name :
             {"EveryExampleReadsBackToItsQrCode", "TheTextIsTrimmedAndKeepsItsCase",
              "ALongQrCodeStaysOnThePaperAndReadsBack"}) {
            if (test == name) break;
            ++host;
        }
        address_ = "127.0.8." + std::to_string(host);
        server_ = std::make_unique<TcpTransport>(printer_, address_);
        ASSERT_TRUE(server_->listening());
        ASSERT_EQ(VEK_IniciaPorta(address_.c_str()), 1);
    }
    void TearDown() override {
        VEK_FechaPorta();
        server_.reset();
        LibraryTest::TearDown();
    }
    // The QR codes on the paper of the next receipt.
    std::vector<std::string> printAndRead(const std::string& path, int receiptType) {
        std::size_t before;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            before = receipts_.size();
        }
        EXPECT_EQ(VEK_ImprimeNFCe(path.c_str(), receiptType), 1);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cut_.wait_for(lock, std::chrono::seconds(10),
                           [&] { return receipts_.size() > before; }))
            return {};
        std::vector<std::uint8_t> png = vprinter::encodePng(receipts_[before].paper);
        std::string file = directory_->file("receipt.png");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        return readSymbols(file, "qrcode");
    }

    std::string address_;
    TestPrinter printer_;
    std::unique_ptr<TcpTransport> server_;
    std::mutex mutex_;
    std::condition_variable cut_;
    std::vector<vprinter::Receipt> receipts_;
};

TEST_F(NfceQrCodeLinuxTest, EveryExampleReadsBackToItsQrCode) {
    for (const char* name : {"sale.xml", "homologation.xml", "contingency.xml", "ibscbs.xml"}) {
        std::string path = std::string(QUILVANE_NFCE_EXAMPLES) + "/" + name;
        for (int type : {'F', 'S'}) {
            std::vector<std::string> symbols = printAndRead(path, type);
            ASSERT_EQ(symbols.size(), 1u) << name;
            EXPECT_EQ(symbols[0], nfceQrContent(path)) << name;
        }
    }
}

TEST_F(NfceQrCodeLinuxTest, TheTextIsTrimmedAndKeepsItsCase) {
    NfceDocument document;
    std::string content =
        "https://Example.gov.br/QrCode?p=" + kNfceKey + "|2|1|1|AbCdEf0123456789aBcDeF&x=%20y";
    document.qrCode = "\n   " + content + " \t\n";
    directory_->write("mixed.xml", document.xml());
    std::vector<std::string> symbols = printAndRead(directory_->file("mixed.xml"), 'F');
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0], content);
}

TEST_F(NfceQrCodeLinuxTest, ALongQrCodeStaysOnThePaperAndReadsBack) {
    NfceDocument document;
    std::string content = "https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + kNfceKey + "|2|1|15|";
    while (content.size() < 900) content += "0123456789abcdef";
    document.qrCode = content;
    directory_->write("long.xml", document.xml());
    std::vector<std::string> symbols = printAndRead(directory_->file("long.xml"), 'S');
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0], content);
}

}  // namespace
}  // namespace quilvane::testing
