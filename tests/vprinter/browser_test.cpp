// SPDX-License-Identifier: LGPL-2.1-or-later
// The live view in a real browser, Debian's headless Chromium: a receipt
// that the library prints shows on the page, and a switch clicked on the
// page changes what the library reads as the printer's status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "library_fixture.h"
#include "quilvane.h"
#include "transports.h"
#include "virtual_printer.h"
#include "vprinter_support.h"
#include "web_view.h"

namespace quilvane::testing {
namespace {

using vprinter::testing::findProgram;
using vprinter::testing::ProgramRun;
using vprinter::testing::runProgram;
using vprinter::testing::ScratchDirectory;

constexpr int kBrowserTimeoutMs = 60000;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A virtual printer on TCP with its live view on the same address, opened
// by the library.
class BrowserTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        chromium_ = findProgram("chromium");
        if (chromium_.empty())
            GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    }
    void open(const std::string& address) {
        tcp_ = std::make_unique<vprinter::TcpTransport>(printer_, address);
        ASSERT_TRUE(tcp_->listening()) << tcp_->error();
        view_ = std::make_unique<vprinter::WebView>(printer_, address, 0);
        ASSERT_TRUE(view_->listening()) << view_->error();
        ASSERT_EQ(VEK_IniciaPorta(address.c_str()), 1);
    }
    void TearDown() override {
        VEK_FechaPorta();
        view_.reset();
        tcp_.reset();
        LibraryTest::TearDown();
    }
    // The arguments every run of the browser takes; a profile of its own
    // keeps runs apart and leaves nothing behind.
    std::vector<std::string> browser(const std::string& profile) const {
        std::vector<std::string> arguments = {chromium_,
                                              "--headless",
                                              "--disable-gpu",
                                              "--no-first-run",
                                              "--no-default-browser-check",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--user-data-dir=" + profile};
        // Chromium's sandbox does not run as root.
        if (::geteuid() == 0) arguments.push_back("--no-sandbox");
        return arguments;
    }

    std::string chromium_;
    vprinter::VirtualPrinter printer_;
    std::unique_ptr<vprinter::TcpTransport> tcp_;
    std::unique_ptr<vprinter::WebView> view_;
};

TEST_F(BrowserTest, ThePageShowsThePrintedReceipt) {
    ASSERT_NO_FATAL_FAILURE(open("127.0.3.20"));
    EXPECT_EQ(VEK_ImprimeTexto("Caf\x82 com p\xc6o de queijo\n"), 1);
    EXPECT_EQ(VEK_ImprimeTexto("Total R$ 7,50\n"), 1);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));

    // Virtual time runs only while the page waits for no request: the page
    // has had its answers when the budget is spent and the DOM is written.
    ScratchDirectory profile;
    std::vector<std::string> arguments = browser(profile.path());
    arguments.insert(arguments.end(), {"--virtual-time-budget=3000", "--dump-dom", view_->url()});
    ProgramRun run = runProgram(arguments, kBrowserTimeoutMs);
    ASSERT_FALSE(run.timedOut) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "<article class=\"receipt\" id=\"receipt-1\">")) << run.out;
    EXPECT_TRUE(contains(run.out, "Café com pão de queijo\nTotal R$ 7,50\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "src=\"/receipts/1.png\"")) << run.out;
    EXPECT_TRUE(contains(run.out, "full cut")) << run.out;
    EXPECT_TRUE(contains(run.out, "1 receipt printed")) << run.out;
}

// A printer started again on the folder of its earlier receipts numbers
// its receipts after them: the page shows them as they come, once, and
// does not take the higher numbers for another printer's.
TEST_F(BrowserTest, ThePageShowsReceiptsNumberedAfterAnEarlierRun) {
    ASSERT_NO_FATAL_FAILURE(open("127.0.15.3"));
    printer_.numberReceiptsAfter(12);
    EXPECT_EQ(VEK_ImprimeTexto("Depois do 12\n"), 1);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));

    ScratchDirectory profile;
    std::vector<std::string> arguments = browser(profile.path());
    arguments.insert(arguments.end(), {"--virtual-time-budget=3000", "--dump-dom", view_->url()});
    ProgramRun run = runProgram(arguments, kBrowserTimeoutMs);
    ASSERT_FALSE(run.timedOut) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "<article class=\"receipt\" id=\"receipt-13\">")) << run.out;
    EXPECT_TRUE(contains(run.out, "Depois do 12\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "1 receipt printed")) << run.out;
    EXPECT_TRUE(contains(run.out, "<p id=\"empty\" hidden=\"\">")) << run.out;
}

// What was printed and not yet cut shows at the top at once; a printer
// that holds its input says so with the held bytes; the page names the
// address programs connect to and shows the status bytes they read.
TEST_F(BrowserTest, ThePageShowsTheOpenReceiptAndWhyThePrinterStopped) {
    ASSERT_NO_FATAL_FAILURE(open("127.0.3.24"));
    view_->setPrinterAddress("127.0.3.24:9100");
    EXPECT_EQ(VEK_ImprimeTexto("Ainda sem corte\n"), 1);
    ASSERT_TRUE(printer_.waitForText("Ainda sem corte", 5000));
    printer_.setHoldWhenStopped(true);
    ASSERT_TRUE(printer_.changeStatus("paper-end", "on"));
    printer_.receive("mais\n");

    ScratchDirectory profile;
    std::vector<std::string> arguments = browser(profile.path());
    arguments.insert(arguments.end(), {"--virtual-time-budget=3000", "--dump-dom", view_->url()});
    ProgramRun run = runProgram(arguments, kBrowserTimeoutMs);
    ASSERT_FALSE(run.timedOut) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "<article class=\"receipt open\" id=\"receipt-open\">"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "Receipt 1, printing (not cut yet)")) << run.out;
    EXPECT_TRUE(contains(run.out, "Ainda sem corte\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "src=\"/receipts/open.png?height=30\"")) << run.out;
    EXPECT_TRUE(contains(run.out,
                         "<p id=\"banner\" role=\"alert\">Paper out: printing stopped, 5 "
                         "bytes held until it clears</p>"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "<code id=\"printer-address\">127.0.3.24:9100</code>"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "DLE EOT 1: 0001 1110 (1Eh)")) << run.out;
    EXPECT_TRUE(contains(run.out, "DLE EOT 4: 0111 0010 (72h)")) << run.out;
}

// Each receipt links to its files, and its paper shows one dot a pixel,
// zoomable.
TEST_F(BrowserTest, ThePaperShowsAtItsRealSizeWithItsFiles) {
    std::string python = findProgram("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed (scripts/setup.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(open("127.0.3.25"));
    EXPECT_EQ(VEK_ImprimeTexto("Recibo\n"), 1);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));

    ScratchDirectory profile;
    std::vector<std::string> arguments = browser(profile.path());
    arguments.insert(arguments.end(), {"--virtual-time-budget=3000", "--dump-dom", view_->url()});
    ProgramRun page = runProgram(arguments, kBrowserTimeoutMs);
    ASSERT_EQ(page.exitCode, 0) << page.err;
    for (const char* file : {"1.png", "1.txt", "1.jsonl"})
        EXPECT_TRUE(contains(page.out, std::string("href=\"/receipts/") + file + "\"")) << page.out;
    EXPECT_TRUE(contains(page.out, "No warnings")) << page.out;

    ProgramRun run = runProgram({python, QUILVANE_BROWSER_DRIVER, "--chromium", chromium_, "--url",
                                 view_->url(), "--measure", "receipt-1"},
                                kBrowserTimeoutMs);
    ASSERT_FALSE(run.timedOut) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "640 640 1280\n");
}

struct SwitchCase {
    const char* name;
    const char* id;  // of the switch on the page
    int status;      // what VEK_Le_Status then returns
    const char* address;
};

const SwitchCase kSwitchCases[] = {
    {"PaperEnd", "paper-end", 32, "127.0.3.21"},
    {"CoverOpen", "cover-open", 9, "127.0.3.22"},
    {"PaperNearEnd", "paper-near-end", 5, "127.0.3.23"},
};

void PrintTo(const SwitchCase& c, std::ostream* out) {
    *out << c.id;
}

class PageSwitch : public BrowserTest, public ::testing::WithParamInterface<SwitchCase> {};

// The switch is clicked with mouse events through the DevTools protocol,
// by a script that uses only Python's standard library.
TEST_P(PageSwitch, ChangesWhatTheLibraryReads) {
    const SwitchCase& c = GetParam();
    std::string python = findProgram("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed (scripts/setup.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(open(c.address));
    EXPECT_EQ(VEK_Le_Status(), 24);

    ProgramRun run = runProgram({python, QUILVANE_BROWSER_DRIVER, "--chromium", chromium_, "--url",
                                 view_->url(), "--click", c.id},
                                kBrowserTimeoutMs);
    ASSERT_FALSE(run.timedOut) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.id) + " on\n");
    EXPECT_EQ(VEK_Le_Status(), c.status);
}

INSTANTIATE_TEST_SUITE_P(WebView, PageSwitch, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
