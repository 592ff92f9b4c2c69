// SPDX-License-Identifier: LGPL-2.1-or-later
// Proof of printing against a scripted printer on loopback TCP (127.0.25.x):
// the confirmed receipts' fault rows, the confirmation after the paper comes
// back, a silent printer, the fallback for a printer without the process ID
// response, a stale id, the ports that cannot answer, and the automatic
// status packets among the replies.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "device/device_printer_queue.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "receipt_support.h"
#include "scripted_printer.h"

namespace quilvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kSale = QUILVANE_CFE_EXAMPLES "/sale.xml";
const std::string kCancellation = QUILVANE_CFE_EXAMPLES "/cancellation.xml";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ConfirmTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        temp_ = std::make_unique<ScopedEnvironment>("TEMP", directory_->path());
    }
    void TearDown() override {
        VEK_FechaPorta();
        temp_.reset();
        LibraryTest::TearDown();
    }

    // A scripted printer on address, opened with the short waits (the open
    // then takes no fixed 900 ms).
    ScriptedPrinter& open(const std::string& address) {
        printer_ = std::make_unique<ScriptedPrinter>(address);
        EXPECT_TRUE(printer_->listening()) << address;
        EXPECT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
        EXPECT_EQ(VEK_IniciaPorta(address.c_str()), 1);
        return *printer_;
    }

    // What a healthy printer prints of the CF-e sale, to compare with.
    std::string healthySale(const std::string& address) {
        ScriptedPrinter reference(address);
        EXPECT_TRUE(reference.listening());
        EXPECT_EQ(VEK_IniciaPorta(address.c_str()), 1);
        EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
        EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
        VEK_FechaPorta();
        return reference.printed();
    }

    std::unique_ptr<ScopedEnvironment> temp_;
    std::unique_ptr<ScriptedPrinter> printer_;
};

// A confirmed receipt (ConfirmarImpressao=sim) on a printer in each state.
struct ReceiptRow {
    const char* name;
    std::function<void(ScriptedPrinter&)> script;
    int result;
    bool sent;            // the receipt reached the printer
    const char* message;  // in the diagnostics, "" for none
};

const ReceiptRow kReceiptRows[] = {
    {"Healthy", [](ScriptedPrinter&) {}, 1, true, ""},
    {"PaperOutBefore", [](ScriptedPrinter& p) { p.setPaperOut(true); }, 0, false,
     "Impressao nao confirmada: paper out\n"},
    {"CoverOpenBefore", [](ScriptedPrinter& p) { p.setCoverOpen(true); }, 0, false,
     "Impressao nao confirmada: cover open\n"},
    {"SilentStatusBefore", [](ScriptedPrinter& p) { p.answerStatus(false); }, 0, false,
     "Impressao nao confirmada: the printer does not answer its status\n"},
    {"WithoutProcessIdFallsBack", [](ScriptedPrinter& p) { p.answerProcessId(false); }, 1, true,
     "Impressora sem resposta ao GS ( H: confirmacao pelo GS r 1\n"},
    {"StaleIdIgnored",
     [](ScriptedPrinter& p) { p.sendStaleProcessId(ScriptedPrinter::StaleId::First); }, 1, true,
     ""},
};

class ConfirmedReceiptTest : public ConfirmTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConfirmedReceiptTest, EachExportChecksSendsAndConfirms) {
    const ReceiptRow& row = kReceiptRows[GetParam()];
    ASSERT_EQ(VEK_DefineOpcao("ConfirmarImpressao", "sim"), 1);
    std::string nfce = std::string(QUILVANE_NFCE_EXAMPLES) + "/sale.xml";
    struct Export {
        const char* name;
        std::function<int()> call;
    };
    const Export exports[] = {
        {"sale", [] { return VEK_ImprimeSAT(kSale.c_str(), 'F'); }},
        {"cancellation",
         [] { return VEK_ImprimeSAT_Cancelamento(kCancellation.c_str(), "", "S"); }},
        {"nfce", [&] { return VEK_ImprimeNFCe(nfce.c_str(), 'F'); }},
    };
    int round = 0;
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        std::string address = "127.0.25." + std::to_string(10 + GetParam() * 4 + round++);
        ScriptedPrinter& printer = open(address);
        row.script(printer);
        StdoutCapture out;
        EXPECT_EQ(e.call(), row.result);
        std::string messages = out.text();
        if (*row.message) {
            EXPECT_TRUE(contains(messages, row.message)) << messages;
        } else {
            EXPECT_FALSE(contains(messages, "nao confirmada")) << messages;
        }
        std::string printed = printer.printed();
        if (row.sent) {
            // Everything printed, the cut last: the confirmation came after it.
            EXPECT_GT(printed.size(), 200u);
            EXPECT_EQ(printed.substr(printed.size() - 3), std::string("\x1D\x56\x00", 3));
        } else {
            EXPECT_EQ(printed, "");
            EXPECT_FALSE(contains(printer.received(), std::string("\x1D\x56\x00", 3)));
        }
        VEK_FechaPorta();
        printer_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Printer, ConfirmedReceiptTest,
                         ::testing::Range(0, static_cast<int>(std::size(kReceiptRows))),
                         [](const auto& info) {
                             return std::string(kReceiptRows[info.param].name);
                         });

// The paper runs out in the middle of the receipt: 0 soon (not after the
// whole limit), and once the paper is back the printer prints the rest and
// the confirmation gives 1, every byte printed once. With the automatic
// status packets on too, whose paper-out packet fails the receipt; and on a
// printer without the process ID response, whose late paper sensor reply to
// the failed call is not taken for the next call's.
enum class Middle { Plain, WithAutomaticStatus, WithoutProcessId };

class PaperOutInTheMiddleTest : public ConfirmTest, public ::testing::WithParamInterface<Middle> {};

TEST_P(PaperOutInTheMiddleTest, FailsThenConfirmsWithTheRestPrintedOnce) {
    int row = static_cast<int>(GetParam());
    bool packets = GetParam() == Middle::WithAutomaticStatus;
    std::string expected = healthySale("127.0.25." + std::to_string(100 + 2 * row));
    ASSERT_GT(expected.size(), 2000u);
    ASSERT_EQ(VEK_DefineOpcao("ConfirmarImpressao", "sim"), 1);
    if (packets) {
        ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "sim"), 1);
    }
    ScriptedPrinter& printer = open("127.0.25." + std::to_string(101 + 2 * row));
    EXPECT_TRUE(printer.waitForAutomaticStatus(packets, 5000));
    if (GetParam() == Middle::WithoutProcessId) {
        printer.answerProcessId(false);
        EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);  // learns the fallback
    }
    printer.runOutOfPaperAfter(expected.size() / 2);
    StdoutCapture out;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 0);
    EXPECT_LT(secondsSince(start), 8.0);
    EXPECT_TRUE(contains(out.text(), "Impressao nao confirmada: paper out\n"));
    EXPECT_TRUE(printer.holding());
    printer.setPaperOut(false);
    ASSERT_TRUE(printer.waitForPrinted(expected.size(), 10000));
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_EQ(printer.printed(), expected);
    // A later receipt is confirmed by its own reply, not an old one.
    EXPECT_EQ(VEK_ImprimeTexto("depois\n"), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 1);
    EXPECT_EQ(printer.printed(), expected + "depois\n");
}

std::string middleName(const ::testing::TestParamInfo<Middle>& info) {
    switch (info.param) {
        case Middle::Plain:
            return "Plain";
        case Middle::WithAutomaticStatus:
            return "WithAutomaticStatus";
        case Middle::WithoutProcessId:
            return "WithoutProcessId";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Printers, PaperOutInTheMiddleTest,
                         ::testing::Values(Middle::Plain, Middle::WithAutomaticStatus,
                                           Middle::WithoutProcessId),
                         middleName);

// On a printer without the process ID response, the late paper sensor reply
// to a failed confirmation is counted off by the status reads that discard
// it (or skip it, when it comes during their wait), so the next confirmation
// neither waits for it nor is confirmed by it; with the fixed waits it is
// never read as a status.
class FallbackInStepTest : public ConfirmTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FallbackInStepTest, StatusReadsBetweenConfirmations) {
    bool shortWaits = GetParam();
    ScriptedPrinter& printer = open(shortWaits ? "127.0.25.115" : "127.0.25.116");
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", shortWaits ? "curta" : "fixa"), 1);
    printer.answerProcessId(false);
    ASSERT_EQ(VEK_ConfirmaImpressao(3000), 1);
    printer.setPaperOut(true);
    ASSERT_EQ(VEK_ImprimeTexto("retido\n"), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 0);
    EXPECT_EQ(VEK_Le_Status(), 32);
    printer.setPaperOut(false);
    ASSERT_TRUE(printer.waitForPrinted(std::string("retido\n").size(), 5000));
    EXPECT_EQ(VEK_Le_Status(), 24);  // takes the late reply away with the stale input
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_LT(secondsSince(start), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Waits, FallbackInStepTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Short" : "Fixed");
});

// A printer that stops answering: 0 within the limit, not long after it.
TEST_F(ConfirmTest, ASilentPrinterGivesZeroWithinItsLimit) {
    ScriptedPrinter& printer = open("127.0.25.110");
    printer.answerProcessId(false);
    printer.answerPaperSensor(false);
    StdoutCapture out;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(ZAL_ConfirmaImpressao(1500), 0);
    double took = secondsSince(start);
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 6.0);
    EXPECT_TRUE(contains(out.text(), "no confirmation from the printer in time"));
}

// The fallback is remembered: after the first confirmation learnt that the
// printer ignores GS ( H, only GS r 1 goes out; a new open forgets it.
TEST_F(ConfirmTest, TheFallbackIsRememberedUntilTheNextOpen) {
    ScriptedPrinter& printer = open("127.0.25.111");
    printer.answerProcessId(false);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_EQ(VEK_ImprimeTexto("segundo\n"), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_EQ(printer.processIdRequests(), 1);
    EXPECT_EQ(printer.paperSensorRequests(), 2);
    EXPECT_EQ(VEK_IniciaPorta("127.0.25.111"), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_EQ(printer.processIdRequests(), 2);
}

// A printer that answers GS ( H gets only GS ( H once that is known, each
// call with a fresh id.
TEST_F(ConfirmTest, EachCallAsksWithAFreshId) {
    ScriptedPrinter& printer = open("127.0.25.112");
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_EQ(printer.processIdRequests(), 2);
    EXPECT_EQ(printer.paperSensorRequests(), 1);
    std::string received = printer.received();
    const std::string request("\x1D\x28\x48\x06\x00\x30\x30", 7);
    std::size_t first = received.find(request);
    ASSERT_NE(first, std::string::npos);
    std::size_t second = received.find(request, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(received.substr(first + 7, 4), received.substr(second + 7, 4));
    for (char digit : received.substr(first + 7, 4)) EXPECT_TRUE(digit >= '0' && digit <= '9');
}

// A reply with another id is not the confirmation, whenever it comes.
TEST_F(ConfirmTest, AReplyWithAnotherIdIsNotTheConfirmation) {
    ScriptedPrinter& printer = open("127.0.25.114");
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);  // known to answer GS ( H now
    printer.sendStaleProcessId(ScriptedPrinter::StaleId::Only);
    StdoutCapture out;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ConfirmaImpressao(1000), 0);
    EXPECT_GE(secondsSince(start), 0.9);
    EXPECT_TRUE(contains(out.text(), "no confirmation from the printer in time"));
    printer.sendStaleProcessId(ScriptedPrinter::StaleId::First);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
}

// Ports that carry no answer back: nothing to confirm with.
TEST_F(ConfirmTest, PortsWithoutRepliesGiveZeroAndSaySo) {
    // A file that captures the bytes: a path names one on Linux only.
#ifndef _WIN32
    directory_->write("captura.prn", "");
    ASSERT_EQ(VEK_IniciaPorta(directory_->file("captura.prn").c_str()), 1);
    {
        StdoutCapture out;
        EXPECT_EQ(VEK_ConfirmaImpressao(1000), 0);
        EXPECT_TRUE(contains(out.text(), "no confirmation from this kind of port")) << out.text();
    }
#endif
    VEK_FechaPorta();
    libraryState().currentDevice = std::make_unique<DevicePrinterQueue>();
    libraryState().portClosed = 0;
    StdoutCapture out;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(VEK_ConfirmaImpressao(5000), 0);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_TRUE(contains(out.text(), "no confirmation from this kind of port")) << out.text();
}

TEST_F(ConfirmTest, AClosedPortGivesZero) {
    EXPECT_EQ(VEK_ConfirmaImpressao(1000), 0);
}

// Without the options nothing new reaches the printer: no status before the
// receipt, no confirmation after it, no GS a after the open.
TEST_F(ConfirmTest, TheDefaultsSendTheReceiptAlone) {
    ScriptedPrinter& printer = open("127.0.25.113");
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    ASSERT_TRUE(printer.waitForPrinted(2000, 10000));
    std::string received = printer.received();
    EXPECT_FALSE(contains(received, std::string("\x10\x04", 2)));
    EXPECT_FALSE(contains(received, std::string("\x1D\x28\x48", 3)));
    EXPECT_FALSE(contains(received, std::string("\x1D\x61", 2)));
    EXPECT_FALSE(printer.automaticStatusOn());
}

// Automatic status packets before every identification and status reply
// are never taken for them, with the fixed waits and with the short ones;
// the last is kept.
class AutomaticStatusTest : public ConfirmTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AutomaticStatusTest, PacketsAreNeverTakenForReplies) {
    bool shortWaits = GetParam();
    std::string address = shortWaits ? "127.0.25.120" : "127.0.25.121";
    ScriptedPrinter printer(address);
    ASSERT_TRUE(printer.listening());
    printer.setModel("TPT-80");  // 'T' and 'P' have the bits of a packet's first byte
    printer.sendPacketsBeforeReplies(true);
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "sim"), 1);
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", shortWaits ? "curta" : "fixa"), 1);
    ASSERT_EQ(VEK_IniciaPorta(address.c_str()), 1);
    EXPECT_TRUE(printer.waitForAutomaticStatus(true, 5000));
    // The open's own queries went before GS a; these come after it.
    char model[64] = {};
    EXPECT_EQ(VEK_LeModelo(model), 1);
    EXPECT_STREQ(model, "_TPT-80");
    char version[64] = {};
    EXPECT_EQ(VEK_LeVersaoFirmware(version), 1);
    EXPECT_STREQ(version, "_1.00");
    EXPECT_EQ(VEK_Le_Status(), 24);
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_TRUE(libraryState().automaticStatusPackets.seen);
    EXPECT_EQ(libraryState().automaticStatusPackets.last[0], 0x10);
    // A cover opened and closed while nobody asked: the next confirmation
    // fails on its packet, the one after succeeds.
    printer.setCoverOpen(true);
    printer.setCoverOpen(false);
    StdoutCapture out;
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 0);
    EXPECT_TRUE(contains(out.text(), "Impressao nao confirmada: cover open\n")) << out.text();
    EXPECT_EQ(VEK_ConfirmaImpressao(3000), 1);
}

INSTANTIATE_TEST_SUITE_P(Waits, AutomaticStatusTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Short" : "Fixed");
});

// Switched while a port is open, the printer is told at once.
TEST_F(ConfirmTest, AutomaticStatusSetOnAnOpenPortIsSentAtOnce) {
    ScriptedPrinter& printer = open("127.0.25.122");
    EXPECT_FALSE(printer.automaticStatusOn());
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "sim"), 1);
    ASSERT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_TRUE(printer.automaticStatusOn());
    ASSERT_EQ(VEK_DefineOpcao("StatusAutomatico", "nao"), 1);
    ASSERT_EQ(VEK_ConfirmaImpressao(3000), 1);
    EXPECT_FALSE(printer.automaticStatusOn());
    EXPECT_EQ(VEK_DefineOpcao("StatusAutomatico", "talvez"), 0);
}

}  // namespace
}  // namespace quilvane::testing
