// SPDX-License-Identifier: LGPL-2.1-or-later
// The library talking to the virtual printer over a real loopback TCP
// connection and a pseudo-terminal: its status codes follow the printer's
// state, and what it prints is drawn so that a barcode reader decodes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "frame/library_state.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "receipt_output.h"
#include "transports.h"
#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::testing {
namespace {

using vprinter::PaperStatus;
using vprinter::PtyTransport;
using vprinter::TcpTransport;
using vprinter::VirtualPrinter;
using vprinter::testing::paperStatus;

enum class Transport { Tcp, Pty };

// A virtual printer on one of the transports, opened by the library.
class VirtualPrinterTest : public LibraryTest {
  protected:
    // Serves the printer and opens it with VEK_IniciaPorta, identification included.
    void open(Transport transport, const std::string& tcpAddress) {
        if (transport == Transport::Tcp) {
            tcp_ = std::make_unique<TcpTransport>(printer_, tcpAddress);
            ASSERT_TRUE(tcp_->listening()) << tcp_->error();
            ASSERT_EQ(VEK_IniciaPorta(tcpAddress.c_str()), 1);
        } else {
            pty_ = std::make_unique<PtyTransport>(printer_, directory_->file("ttyVPRINTER"));
            ASSERT_TRUE(pty_->open()) << pty_->error();
            ASSERT_EQ(VEK_IniciaPorta(pty_->portName().c_str()), 1);
        }
    }
    void TearDown() override {
        VEK_FechaPorta();
        tcp_.reset();
        pty_.reset();
        LibraryTest::TearDown();
    }

    VirtualPrinter printer_;
    std::unique_ptr<TcpTransport> tcp_;
    std::unique_ptr<PtyTransport> pty_;
};

struct StatusCase {
    const char* name;
    PaperStatus status;
    int drawerMode;  // -1: VEK_Le_Status; 0 or 1: VEK_Le_Status_Gaveta in that mode
    int result;
};

const StatusCase kStatusCases[] = {
    {"Ready", paperStatus(false, false, false, false), -1, 24},
    {"CoverOpen", paperStatus(false, true, false, false), -1, 9},
    {"PaperEnd", paperStatus(false, false, false, true), -1, 32},
    {"PaperNearEnd", paperStatus(false, false, true, false), -1, 5},
    {"Offline", paperStatus(true, false, false, false), -1, 0},
    {"CoverHidesPaperEnd", paperStatus(false, true, false, true), -1, 9},
    {"DrawerHigh", paperStatus(false, false, false, false, true), 0, 1},
    {"DrawerLow", paperStatus(false, false, false, false, false), 0, 2},
    {"DrawerHighMode1", paperStatus(false, false, false, false, true), 1, 2},
};

struct StatusParam {
    Transport transport;
    int index;
};

class LibraryStatus : public VirtualPrinterTest,
                      public ::testing::WithParamInterface<StatusParam> {};

TEST_P(LibraryStatus, FollowsThePrinterState) {
    const StatusCase& c = kStatusCases[GetParam().index];
    ASSERT_NO_FATAL_FAILURE(
        open(GetParam().transport, "127.0.2." + std::to_string(10 + GetParam().index)));
    // The state changes while the printer is running.
    printer_.setStatus(c.status);
    if (c.drawerMode < 0) {
        EXPECT_EQ(VEK_Le_Status(), c.result);
    } else {
        VEK_ModoGaveta(c.drawerMode);
        EXPECT_EQ(VEK_Le_Status_Gaveta(), c.result);
    }
}

std::vector<StatusParam> statusParams() {
    std::vector<StatusParam> params;
    for (int i = 0; i < static_cast<int>(std::size(kStatusCases)); ++i) {
        params.push_back({Transport::Tcp, i});
        params.push_back({Transport::Pty, i});
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(VirtualPrinter, LibraryStatus, ::testing::ValuesIn(statusParams()),
                         [](const auto& info) {
                             return std::string(info.param.transport == Transport::Tcp ? "Tcp"
                                                                                       : "Pty") +
                                    kStatusCases[info.param.index].name;
                         });

TEST_F(VirtualPrinterTest, TheWideModelGivesSixtyFourColumns) {
    vprinter::Identity identity;
    identity.model = vprinter::Identity::kWideModel;
    printer_.setIdentity(identity);
    ASSERT_NO_FATAL_FAILURE(open(Transport::Tcp, "127.0.2.40"));
    EXPECT_EQ(libraryState().lineColumns, 64);
    char model[64] = {};
    ASSERT_EQ(VEK_LeModelo(model), 1);
    EXPECT_STREQ(model, "_GP-80300");
}

TEST_F(VirtualPrinterTest, TheDefaultModelGivesFortyEightColumns) {
    ASSERT_NO_FATAL_FAILURE(open(Transport::Pty, ""));
    EXPECT_EQ(libraryState().lineColumns, 48);
}

// Text, barcodes and a QR code printed with the library's functions come out
// on the paper, and a real reader decodes the symbols to the data sent.
TEST_F(VirtualPrinterTest, PrintedSymbolsDecodeToTheirData) {
    if (!vprinter::testing::haveZbarimg())
        GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(open(Transport::Tcp, "127.0.2.41"));
    const std::string qr = "https://example.com/nfce?p=35240112345678000195|2|1|abcdef";
    EXPECT_EQ(VEK_ImprimeTexto("Caf\x82 e p\xc6o de a\x87\xa3"
                               "car\n"),
              1);
    EXPECT_EQ(VEK_FormataTX("Total R$ 12,50\n", 2, 0, 0, 1, 1), 1);
    // Symbols printed one right after the other touch, as on paper: a
    // blank line between them keeps their quiet zones.
    EXPECT_EQ(VEK_ImprimeCodigoBarrasEAN13("789123456789"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("\n"), 1);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasCODE128("Quilvane-128"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("\n"), 1);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasQRCODE(1, 6, 0, 0, 0, qr.c_str()), 1);
    EXPECT_EQ(VEK_AcionaGaveta(), 1);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));
    auto receipts = printer_.receipts();
    const vprinter::Receipt& receipt = receipts.at(0);

    std::string text = receipt.textRendering();
    EXPECT_NE(text.find("Café e pão de açúcar\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Total R$ 12,50\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[EAN13 7891234567895]"), std::string::npos) << text;
    EXPECT_NE(text.find("[CODE128 Quilvane-128]"), std::string::npos) << text;
    EXPECT_NE(text.find("[QR " + qr + "]"), std::string::npos) << text;
    int drawer = 0, cuts = 0;
    for (const vprinter::Event& e : receipt.events) {
        drawer += e.type == "drawer";
        cuts += e.type == "cut";
    }
    EXPECT_EQ(drawer, 1);
    EXPECT_EQ(cuts, 1);

    std::string error;
    ASSERT_TRUE(vprinter::writeReceipt(receipt, directory_->path(), &error)) << error;
    std::string png = vprinter::receiptFiles(directory_->path(), receipt.number).png;
    auto symbols = vprinter::testing::readSymbols(png);
    std::sort(symbols.begin(), symbols.end());
    std::vector<std::string> expected = {"7891234567895", "Quilvane-128", qr};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(symbols, expected);
}

}  // namespace
}  // namespace quilvane::testing
