// SPDX-License-Identifier: LGPL-2.1-or-later
// The live view's HTTP endpoints, through cpp-httplib's client on loopback:
// the receipts printed, their paper, and the switches of the printer state.
#include "web_view.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::vprinter {
namespace {

using testing::decodePng;
using testing::ScratchDirectory;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A printer with its live view on an address of its own, on any free port.
class WebViewTest : public ::testing::Test {
  protected:
    void serve(const std::string& address) {
        view_ = std::make_unique<WebView>(printer_, address, 0);
        ASSERT_TRUE(view_->listening()) << view_->error();
        client_ = std::make_unique<httplib::Client>(address, view_->port());
        client_->set_connection_timeout(5);
        client_->set_read_timeout(10);
    }

    VirtualPrinter printer_;
    std::unique_ptr<WebView> view_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebViewTest, ListsThePrintedReceiptsAndServesTheirPaper) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.1"));
    printer_.receive(bytes("Caf\x82 com p\xc6o\n\x10\x14\x01\x00\x08\x1dV\x01"));
    printer_.receive(bytes("Segundo\n\x1dV\x00"));

    auto all = client_->Get("/api/receipts");
    ASSERT_TRUE(all) << httplib::to_string(all.error());
    EXPECT_EQ(all->status, 200);
    EXPECT_EQ(all->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(contains(all->body, "\"printed\":2,")) << all->body;
    EXPECT_TRUE(contains(all->body, "{\"number\":1,\"width\":576,")) << all->body;
    EXPECT_TRUE(contains(all->body, "\"text\":\"Café com pão\\u000a\"")) << all->body;
    EXPECT_TRUE(contains(all->body, "{\"type\":\"drawer\",\"name\":\"DLE DC4\",\"pin\":\"2\""))
        << all->body;
    EXPECT_TRUE(contains(all->body, "{\"type\":\"cut\",\"mode\":\"partial\"}")) << all->body;
    EXPECT_TRUE(contains(all->body, "\"state\":{\"offline\":false,")) << all->body;

    // A page that has shown receipt 1 is sent only what came after it.
    auto newer = client_->Get("/api/receipts?after=1");
    ASSERT_TRUE(newer);
    EXPECT_FALSE(contains(newer->body, "\"number\":1,")) << newer->body;
    EXPECT_TRUE(contains(newer->body, "{\"number\":2,")) << newer->body;
    EXPECT_TRUE(contains(newer->body, "\"text\":\"Segundo\\u000a\"")) << newer->body;
    auto none = client_->Get("/api/receipts?after=2");
    ASSERT_TRUE(none);
    EXPECT_TRUE(contains(none->body, "\"receipts\":[],")) << none->body;
    auto bad = client_->Get("/api/receipts?after=-1");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);

    auto png = client_->Get("/receipts/1.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    ScratchDirectory scratch;
    {
        std::ofstream file(scratch.file("paper.png"), std::ios::binary);
        file << png->body;
    }
    testing::GreyImage paper = decodePng(scratch.file("paper.png"));
    EXPECT_EQ(paper.width, 576 + 2 * 32);  // the printable dots and the paper's margins
    EXPECT_GT(paper.height, 24);
    auto missing = client_->Get("/receipts/3.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(contains(page->body, "data-switch=\"paper-end\"")) << page->body;
}

struct StateCase {
    const char* name;
    const char* form;
    char request;  // n of DLE EOT n
    char reply;
};

const StateCase kStateCases[] = {
    {"PaperEnd", "paper-end=on", 4, 0x72},
    {"PaperNearEnd", "paper-near-end=on", 4, 0x1E},
    {"CoverOpen", "cover-open=on", 2, 0x16},
    {"Offline", "offline=on", 1, 0x1E},
    {"DrawerLow", "drawer=low", 1, 0x12},
    {"TwoAtOnce", "paper-end=on&cover-open=on", 2, 0x36},
    {"OnAndOffAgain", "paper-end=on&paper-end=off", 4, 0x12},
};

void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.form;
}

class PostedState : public WebViewTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PostedState, ChangesTheStatusReply) {
    const StateCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.2"));
    const std::string request{'\x10', '\x04', c.request};
    std::string before = printer_.receive(request);
    auto answer = client_->Post("/api/state", c.form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(answer->body, stateJson(printer_.status()));
    EXPECT_EQ(printer_.receive(request), std::string(1, c.reply))
        << "before the change it answered " << int(before[0]);
}

INSTANTIATE_TEST_SUITE_P(WebView, PostedState, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebViewTest, RefusesAStateItDoesNotKnowAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.3"));
    for (const char* form : {"paper-end=on&drawer=sideways", "paper-end=maybe", "jam=on", ""}) {
        auto answer = client_->Post("/api/state", form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << form;
        EXPECT_TRUE(contains(answer->body, "paper-end with on or off")) << answer->body;
    }
    EXPECT_FALSE(printer_.status().paperEnd);
    auto state = client_->Get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->body,
              "{\"offline\":false,\"cover-open\":false,\"paper-near-end\":false,"
              "\"paper-end\":false,\"drawer\":\"high\"}");
}

// Nothing but the page itself guards the switches: a request that names
// another host (DNS rebinding) or a change posted from another site's page
// is refused.
TEST_F(WebViewTest, AnswersOnlyItsOwnPage) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.4"));
    const std::string own = "127.0.3.4:" + std::to_string(view_->port());
    auto rebound = client_->Get("/api/receipts", {{"Host", "printer.example:80"}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    auto foreign = client_->Post("/api/state", {{"Origin", "http://shop.example"}}, "paper-end=on",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_FALSE(printer_.status().paperEnd);
    auto local =
        client_->Get("/api/state", {{"Host", "localhost:" + std::to_string(view_->port())}});
    ASSERT_TRUE(local);
    EXPECT_EQ(local->status, 200);
    auto ownPage = client_->Post("/api/state", {{"Origin", "http://" + own}}, "paper-end=on",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(ownPage);
    EXPECT_EQ(ownPage->status, 200);
    EXPECT_TRUE(printer_.status().paperEnd);
}

TEST_F(WebViewTest, ListensOnlyOnLoopbackAndOnlyOnce) {
    WebView wide(printer_, "0.0.0.0", 0);
    EXPECT_FALSE(wide.listening());
    EXPECT_TRUE(contains(wide.error(), "only loopback addresses")) << wide.error();
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.5"));
    WebView second(printer_, "127.0.3.5", view_->port());
    EXPECT_FALSE(second.listening());
    EXPECT_TRUE(contains(second.error(), "cannot listen on 127.0.3.5:")) << second.error();
    auto still = client_->Get("/api/state");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->status, 200);
}

// Each kept receipt's text and events as files, and its paper, only for
// pages of the printer's own origin.
TEST_F(WebViewTest, ServesEachReceiptsFilesForItsOwnOriginOnly) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.6"));
    printer_.receive(bytes("Recibo\n\x1dV\x00"));
    struct File {
        const char* path;
        const char* type;
        std::string body;  // empty: not compared
    };
    const File files[] = {
        {"/receipts/1.png", "image/png", ""},
        {"/receipts/1.txt", "text/plain; charset=utf-8", "Recibo\n"},
        {"/receipts/1.jsonl", "application/jsonl; charset=utf-8", ""},
    };
    for (const File& f : files) {
        auto got = client_->Get(f.path);
        ASSERT_TRUE(got) << f.path;
        EXPECT_EQ(got->status, 200) << f.path;
        EXPECT_EQ(got->get_header_value("Content-Type"), f.type) << f.path;
        EXPECT_EQ(got->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << f.path;
        if (!f.body.empty()) {
            EXPECT_EQ(got->body, f.body) << f.path;
        }
    }
    auto events = client_->Get("/receipts/1.jsonl");
    ASSERT_TRUE(events);
    EXPECT_TRUE(contains(events->body, "{\"type\":\"cut\",\"mode\":\"full\"}\n")) << events->body;
    auto missing = client_->Get("/receipts/2.txt");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// What was printed since the last cut is there at once, paper included,
// with where programs connect, what the printer holds and its status bytes.
TEST_F(WebViewTest, ShowsTheReceiptNotYetCutAndThePrinter) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.7"));
    view_->setPrinterAddress("127.0.3.7:9100");
    auto nothing = client_->Get("/api/receipts");
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(contains(nothing->body, "\"open\":null")) << nothing->body;
    EXPECT_EQ(client_->Get("/receipts/open.png")->status, 404);

    printer_.receive("Primeira linha\n");
    auto open = client_->Get("/api/receipts");
    ASSERT_TRUE(open);
    EXPECT_TRUE(contains(open->body, "\"open\":{\"number\":1,\"width\":576,\"height\":30,"))
        << open->body;
    EXPECT_TRUE(contains(open->body, "\"text\":\"Primeira linha\\u000a\"")) << open->body;
    auto png = client_->Get("/receipts/open.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");

    printer_.setHoldWhenStopped(true);
    ASSERT_TRUE(printer_.changeStatus("paper-end", "on"));
    printer_.receive("mais\n");
    auto held = client_->Get("/api/receipts");
    ASSERT_TRUE(held);
    EXPECT_TRUE(contains(held->body,
                         "\"printer\":{\"address\":\"127.0.3.7:9100\",\"holding\":true,\"held\":5,"
                         "\"status\":{\"1\":\"1E\",\"2\":\"32\",\"3\":\"12\",\"4\":\"72\"},"
                         "\"asb\":{\"enabled\":\"00\",\"packet\":\"\"}}"))
        << held->body;

    // Automatic status back shows what it sends: the kinds enabled and the
    // newest packet, here the one of the paper coming back.
    printer_.receive(std::string("\x1D\x61\x0A", 3));
    ASSERT_TRUE(printer_.changeStatus("paper-end", "off"));
    auto automatic = client_->Get("/api/receipts");
    ASSERT_TRUE(automatic);
    EXPECT_TRUE(
        contains(automatic->body, "\"asb\":{\"enabled\":\"0A\",\"packet\":\"14 00 00 00\"}"))
        << automatic->body;
}

// A reply holds at most `limit` receipts and about kMaxReplyBytes; "more"
// tells the page to ask again after the last one it got.
TEST_F(WebViewTest, PagesAndCapsTheReceipts) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.8"));
    for (int i = 1; i <= 5; ++i)
        printer_.receive("recibo " + std::to_string(i) + bytes("\n\x1dV\x00"));
    auto two = client_->Get("/api/receipts?after=1&limit=2");
    ASSERT_TRUE(two);
    EXPECT_TRUE(contains(two->body, "{\"number\":2,")) << two->body;
    EXPECT_TRUE(contains(two->body, "{\"number\":3,")) << two->body;
    EXPECT_FALSE(contains(two->body, "{\"number\":4,")) << two->body;
    EXPECT_TRUE(contains(two->body, "\"more\":true")) << two->body;
    auto rest = client_->Get("/api/receipts?after=3&limit=2");
    ASSERT_TRUE(rest);
    EXPECT_TRUE(contains(rest->body, "\"more\":false")) << rest->body;
    EXPECT_EQ(client_->Get("/api/receipts?limit=0")->status, 400);
    EXPECT_EQ(client_->Get("/api/receipts?limit=x")->status, 400);

    // Receipts of some 600 KB of events each: one a reply, the largest cut.
    std::string line(40, 'x');
    line += '\n';
    std::string big;
    for (int i = 0; i < 8000; ++i) big += line;
    printer_.receive(big + bytes("\x1dV\x00"));
    printer_.receive(big + bytes("\x1dV\x00"));
    auto capped = client_->Get("/api/receipts?after=5");
    ASSERT_TRUE(capped);
    EXPECT_LT(capped->body.size(), WebView::kMaxReplyBytes + 64 * 1024);
    EXPECT_TRUE(contains(capped->body, "{\"number\":6,")) << capped->body.substr(0, 200);
    EXPECT_FALSE(contains(capped->body, "{\"number\":7,"));
    EXPECT_TRUE(contains(capped->body, "\"more\":true"));
    auto last = client_->Get("/api/receipts?after=6");
    ASSERT_TRUE(last);
    EXPECT_TRUE(contains(last->body, "{\"number\":7,"));
    EXPECT_LT(last->body.size(), WebView::kMaxReplyBytes + 64 * 1024);
}

// The live view serves the kept receipts as the printer keeps them, never
// a copy (a receipt's paper may be 46 MB): every reader gets the same
// receipt, only as many as it asks for, and one it holds stays whole after
// the printer has dropped it.
TEST(SharedReceipts, AreHandedOutWithoutACopy) {
    VirtualPrinter printer;
    for (int i = 1; i <= 3; ++i)
        printer.receive("recibo " + std::to_string(i) + bytes("\n\x1dV\x00"));
    std::vector<VirtualPrinter::SharedReceipt> first = printer.receiptsAfter(0, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->number, 1);
    EXPECT_EQ(printer.receipt(1), first[0]);
    EXPECT_EQ(printer.receiptsAfter(0).at(0), first[0]);
    EXPECT_EQ(printer.receiptsAfter(1, 5).size(), 2u);
    EXPECT_EQ(printer.receiptsAfter(3).size(), 0u);
    EXPECT_EQ(printer.receipt(4), nullptr);
    const std::vector<std::uint8_t> paper = first[0]->paper.bits;

    for (std::size_t i = 0; i < VirtualPrinter::kKeptReceipts; ++i)
        printer.receive(bytes("mais um\n\x1dV\x00"));
    EXPECT_EQ(printer.receipt(1), nullptr);
    EXPECT_EQ(first[0].use_count(), 1);
    EXPECT_EQ(first[0]->text, std::vector<std::string>{"recibo 1"});
    EXPECT_EQ(first[0]->paper.bits, paper);
}

// Visitors that send their requests a byte at a time, more of them than
// the page's server ever had threads, do not keep the page from its answers.
TEST_F(WebViewTest, SlowVisitorsDoNotStarveThePage) {
    ASSERT_NO_FATAL_FAILURE(serve("127.0.3.9"));
    printer_.receive(bytes("x\n\x1dV\x00"));
    std::vector<int> slow;
    for (int i = 0; i < 12; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<std::uint16_t>(view_->port()));
        ::inet_pton(AF_INET, "127.0.3.9", &peer.sin_addr);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 0);
        ASSERT_EQ(::send(fd, "GET / HTTP/1.1\r\nHo", 19, MSG_NOSIGNAL), 19);
        slow.push_back(fd);
    }
    for (int round = 0; round < 3; ++round) {
        auto answer = client_->Get("/api/receipts");
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        for (int fd : slow) ::send(fd, "s", 1, MSG_NOSIGNAL);
    }
    // A visitor that stops sending is answered (400) and dropped after the
    // read time-out.
    char buffer[512];
    timeval wait{WebView::kReadTimeoutSeconds * 5, 0};
    ::setsockopt(slow[0], SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ssize_t n;
    while ((n = ::recv(slow[0], buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(n, 0);
    for (int fd : slow) ::close(fd);
}

}  // namespace
}  // namespace quilvane::vprinter
