// SPDX-License-Identifier: LGPL-2.1-or-later
// The replies a printer gives in sequence with its data, which hosts take
// as proof that what came before was printed: the GS ( H process ID
// response and the GS r status, answered only once the data before them
// is printed (after the paper is back on a printer that stopped), while
// DLE EOT still answers at once; and the GS a automatic status packets
// sent on their own at each change. On the printer itself, over TCP and
// on a pseudo-terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_transport.h"
#include "tcp_transport.h"
#include "virtual_printer.h"

namespace quilvane::vprinter {
namespace {

constexpr int kWaitMs = 20000;

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

std::string processId(const std::string& id) {
    return b({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30}) + id;
}
std::string processIdReply(const std::string& id) {
    return b({0x37, 0x22}) + id + std::string(1, '\0');
}
const std::string kStatus1 = b({0x10, 0x04, 0x01});
const std::string kStatus4 = b({0x10, 0x04, 0x04});
const std::string kPaperSensor = b({0x1D, 0x72, 0x01});
const std::string kDrawerSensor = b({0x1D, 0x72, 0x02});
const std::string kCut = b({0x1D, 0x56, 0x00});
std::string automaticStatusOn(int n) {
    return b({0x1D, 0x61, n});
}

std::vector<Event> eventsOfType(const std::vector<Event>& events, const std::string& type) {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.type == type) out.push_back(e);
    return out;
}

struct ProcessIdCase {
    const char* name;
    std::string request;
    bool answers;       // the printer's process ID response switched on
    std::string reply;  // to the request followed by DLE EOT 1
};

// Each request is followed by DLE EOT 1: its reply (16) shows that the
// request was cut at its declared length.
const ProcessIdCase kProcessIdCases[] = {
    {"Digits", processId("0123"), true, processIdReply("0123") + b({0x16})},
    {"LowestAndHighestBytes", processId(b({0x20, 0x7E, 0x41, 0x7A})), true,
     processIdReply(b({0x20, 0x7E, 0x41, 0x7A})) + b({0x16})},
    {"ByteBelowTheRange", processId(b({0x30, 0x1F, 0x30, 0x30})), true, b({0x16})},
    {"ByteAboveTheRange", processId(b({0x30, 0x30, 0x7F, 0x30})), true, b({0x16})},
    {"OtherM", b({0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x31, 0x30, 0x30, 0x30, 0x30}), true,
     b({0x16})},
    {"LongerParameters",
     b({0x1D, 0x28, 0x48, 0x07, 0x00, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30}), true, b({0x16})},
    {"OfflineResponseFunction", b({0x1D, 0x28, 0x48, 0x03, 0x00, 0x31, 0x30, 0x00}), true,
     b({0x16})},
    {"SwitchedOff", processId("0123"), false, b({0x16})},
};

class ProcessIdForms : public ::testing::TestWithParam<ProcessIdCase> {};

TEST_P(ProcessIdForms, AreAnsweredOnlyInTheirOwnForm) {
    const ProcessIdCase& c = GetParam();
    VirtualPrinter printer;
    printer.setAnswersProcessId(c.answers);
    EXPECT_EQ(printer.receive(c.request + kStatus1), c.reply);
    printer.receive("after\n");
    printer.finish();
    const Receipt receipt = printer.receipts().at(0);
    EXPECT_EQ(receipt.text, std::vector<std::string>{"after"});
    bool answered = c.reply.size() > 1;
    EXPECT_EQ(eventsOfType(receipt.events, "process-id").size(), answered ? 1u : 0u);
    EXPECT_EQ(eventsOfType(receipt.events, "ignored").size(), answered ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Requests, ProcessIdForms, ::testing::ValuesIn(kProcessIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer that stops holds GS r and GS ( H with the data before them,
// while DLE EOT still answers at once; once the paper is back it prints the
// held data and then answers them, in the order they came.
TEST(Sequence, HeldRequestsAreAnsweredAfterTheHeldDataIsPrinted) {
    VirtualPrinter printer;
    printer.setHoldWhenStopped(true);
    ASSERT_TRUE(printer.changeStatus("paper-end", "on"));
    EXPECT_EQ(printer.receive("Cupom\n" + kPaperSensor + "Total\n" + kDrawerSensor + kCut +
                              processId("0042") + kStatus4),
              b({0x72}));
    EXPECT_EQ(printer.takeLateReplies(), "");
    EXPECT_TRUE(printer.receipts().empty());

    ASSERT_TRUE(printer.changeStatus("paper-end", "off"));
    EXPECT_EQ(printer.takeLateReplies(), b({0x00, 0x01}) + processIdReply("0042"));
    const std::vector<Receipt> receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].text, (std::vector<std::string>{"Cupom", "Total"}));
    // The sensor was read once the paper was back, after the line before it.
    std::vector<std::string> order;
    for (const Event& e : receipts[0].events)
        if (e.type == "resumed" || e.type == "status" || e.type == "text")
            order.push_back(e.type + " " + e.field("request") + e.field("text"));
    EXPECT_EQ(order, (std::vector<std::string>{"status DLE EOT 4", "resumed ", "text Cupom",
                                               "status GS r 1", "text Total", "status GS r 2"}));
    // The process ID came after the cut: it belongs to the next receipt.
    Receipt open;
    ASSERT_TRUE(printer.openReceipt(&open, false));
    ASSERT_EQ(eventsOfType(open.events, "process-id").size(), 1u);
    EXPECT_EQ(eventsOfType(open.events, "process-id")[0].field("id"), "0042");
}

// A late reply still waiting when the host sends more goes out first.
TEST(Sequence, AWaitingLateReplyGoesOutAheadOfTheNextOne) {
    VirtualPrinter printer;
    printer.setHoldWhenStopped(true);
    ASSERT_TRUE(printer.changeStatus("cover-open", "on"));
    EXPECT_EQ(printer.receive("x\n" + processId("0001")), "");
    ASSERT_TRUE(printer.changeStatus("cover-open", "off"));
    EXPECT_EQ(printer.receive(processId("0002")), processIdReply("0001") + processIdReply("0002"));
    EXPECT_EQ(printer.takeLateReplies(), "");
}

struct AutomaticCase {
    const char* name;
    int n;                    // of GS a n
    const char* change;       // a switch
    const char* value;        // and its value
    std::string packet;       // sent at the change, empty for none
    const char* reason = "";  // of its event
};

// Packets start 14 (bit 4, the drawer sensor high); 08 offline, 20 cover
// open; the third byte 03 near end, 0C paper end.
const AutomaticCase kAutomaticCases[] = {
    {"PaperEnd", 0x08, "paper-end", "on", b({0x1C, 0x00, 0x0C, 0x00}), "paper-end"},
    {"PaperEndAsOffline", 0x02, "paper-end", "on", b({0x1C, 0x00, 0x0C, 0x00}), "paper-end"},
    {"PaperNearEnd", 0x08, "paper-near-end", "on", b({0x14, 0x00, 0x03, 0x00}), "paper-near-end"},
    {"PaperNearEndNotAsked", 0x02, "paper-near-end", "on", ""},
    {"CoverOpen", 0x02, "cover-open", "on", b({0x3C, 0x00, 0x00, 0x00}), "cover-open"},
    {"CoverNotAsked", 0x08, "cover-open", "on", ""},
    {"Offline", 0x02, "offline", "on", b({0x1C, 0x00, 0x00, 0x00}), "offline"},
    {"DrawerLow", 0x01, "drawer", "low", b({0x10, 0x00, 0x00, 0x00}), "drawer"},
    {"DrawerNotAsked", 0x0A, "drawer", "low", ""},
    {"AllKinds", 0xFF, "cover-open", "on", b({0x3C, 0x00, 0x00, 0x00}), "cover-open"},
    {"UndefinedBitsOnlyAreOff", 0xF0, "cover-open", "on", ""},
};

class AutomaticStatus : public ::testing::TestWithParam<AutomaticCase> {};

TEST_P(AutomaticStatus, IsSentOnceWhenEnabledAndAtEachChangeAsked) {
    const AutomaticCase& c = GetParam();
    VirtualPrinter printer;
    bool on = (c.n & 0x0F) != 0;
    EXPECT_EQ(printer.receive(automaticStatusOn(c.n)), on ? b({0x14, 0x00, 0x00, 0x00}) : "");
    ASSERT_TRUE(printer.changeStatus(c.change, c.value));
    EXPECT_EQ(printer.takeLateReplies(), c.packet);
    // The same state again is no change.
    ASSERT_TRUE(printer.changeStatus(c.change, c.value));
    EXPECT_EQ(printer.takeLateReplies(), "");
    printer.finish();
    std::vector<Event> events = eventsOfType(printer.receipts().at(0).events, "asb");
    ASSERT_EQ(events.size(), c.packet.empty() ? 1u : 2u);
    if (c.packet.empty()) return;
    EXPECT_EQ(events[0].field("reason"), "enabled");
    EXPECT_EQ(events[1].field("reason"), c.reason);
    EXPECT_EQ(events[1].field("packet"), hexBytes(c.packet));
    EXPECT_EQ(printer.lastAutomaticStatus(), c.packet);
}

INSTANTIATE_TEST_SUITE_P(Changes, AutomaticStatus, ::testing::ValuesIn(kAutomaticCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutomaticStatusOff, GsAZeroStopsThePackets) {
    VirtualPrinter printer;
    EXPECT_EQ(printer.receive(automaticStatusOn(0x0F)).size(), 4u);
    EXPECT_EQ(printer.automaticStatusMask(), 0x0F);
    EXPECT_EQ(printer.receive(automaticStatusOn(0)), "");
    EXPECT_EQ(printer.automaticStatusMask(), 0);
    ASSERT_TRUE(printer.changeStatus("paper-end", "on"));
    EXPECT_EQ(printer.takeLateReplies(), "");
}

// The host's end of a transport: a loopback connection or the terminal.
class HostEnd {
  public:
    explicit HostEnd(int fd) : fd_(fd) {}
    ~HostEnd() {
        if (fd_ >= 0) ::close(fd_);
    }
    HostEnd(const HostEnd&) = delete;
    HostEnd& operator=(const HostEnd&) = delete;
    bool open() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Exactly count bytes, or fewer when they do not come within kWaitMs.
    std::string receive(std::size_t count) {
        std::string out;
        while (out.size() < count) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, kWaitMs) <= 0) break;
            char buffer[256];
            ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

  private:
    int fd_;
};

int connectTo(const std::string& address) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9100);
    ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return fd;
    ::close(fd);
    return -1;
}

struct TransportCase {
    const char* name;
    bool tcp;  // else the terminal
};

// The printer behind one transport, and a host connected to it.
class OverTransport : public ::testing::TestWithParam<TransportCase> {
  protected:
    // Each test listens on an address of its own, 127.0.24.octet.
    void start(int octet) {
        printer_.setHoldWhenStopped(true);
        if (!GetParam().tcp) {
            pty_ = std::make_unique<PtyTransport>(printer_);
            ASSERT_TRUE(pty_->open()) << pty_->error();
            host_ = std::make_unique<HostEnd>(
                ::open(pty_->terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        } else {
            const std::string address = "127.0.24." + std::to_string(octet);
            tcp_ = std::make_unique<TcpTransport>(printer_, address);
            ASSERT_TRUE(tcp_->listening()) << tcp_->error();
            host_ = std::make_unique<HostEnd>(connectTo(address));
            ASSERT_TRUE(host_->open());
            ASSERT_TRUE(tcp_->waitForConnections(1, kWaitMs));
        }
        ASSERT_TRUE(host_->open());
    }
    void TearDown() override {
        host_.reset();
        tcp_.reset();
        pty_.reset();
    }
    VirtualPrinter printer_;
    std::unique_ptr<TcpTransport> tcp_;
    std::unique_ptr<PtyTransport> pty_;
    std::unique_ptr<HostEnd> host_;
};

// Once the process ID comes back, the receipt before it has been printed.
TEST_P(OverTransport, TheProcessIdComesBackOnceTheReceiptIsPrinted) {
    ASSERT_NO_FATAL_FAILURE(start(1));
    ASSERT_TRUE(host_->send("Cupom 1\n" + kCut + processId("7301")));
    EXPECT_EQ(host_->receive(7), processIdReply("7301"));
    ASSERT_EQ(printer_.receipts().size(), 1u);
    EXPECT_EQ(printer_.receipts()[0].text, std::vector<std::string>{"Cupom 1"});
}

// Paper out in the middle of a receipt: DLE EOT answers at once, GS r and
// the process ID only after the paper is back and the rest is printed,
// once; the automatic status tells of both changes first.
TEST_P(OverTransport, HeldRepliesComeAfterThePaperIsBack) {
    ASSERT_NO_FATAL_FAILURE(start(2));
    ASSERT_TRUE(host_->send(automaticStatusOn(0x08)));
    EXPECT_EQ(host_->receive(4), b({0x14, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(printer_.changeStatus("paper-end", "on"));
    EXPECT_EQ(host_->receive(4), b({0x1C, 0x00, 0x0C, 0x00}));
    ASSERT_TRUE(host_->send("Cupom 2\n" + kPaperSensor + kCut + processId("7302") + kStatus4));
    // Answered at once, the paper sensor's 0C would come first.
    EXPECT_EQ(host_->receive(1), b({0x72}));
    ASSERT_TRUE(printer_.waitForText(kStatus4, kWaitMs));
    EXPECT_TRUE(printer_.receipts().empty());

    ASSERT_TRUE(printer_.changeStatus("paper-end", "off"));
    EXPECT_EQ(host_->receive(4 + 1 + 7),
              b({0x14, 0x00, 0x00, 0x00}) + b({0x00}) + processIdReply("7302"));
    ASSERT_EQ(printer_.receipts().size(), 1u);
    EXPECT_EQ(printer_.receipts()[0].text, std::vector<std::string>{"Cupom 2"});
    // Nothing more was waiting: the next request's reply comes next.
    ASSERT_TRUE(host_->send(kStatus1));
    EXPECT_EQ(host_->receive(1), b({0x16}));
}

// The cover opening and closing, each a packet; after GS a 0 none.
TEST_P(OverTransport, CoverChangesSendPacketsUntilTurnedOff) {
    ASSERT_NO_FATAL_FAILURE(start(3));
    ASSERT_TRUE(host_->send(automaticStatusOn(0x02)));
    EXPECT_EQ(host_->receive(4), b({0x14, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(printer_.changeStatus("cover-open", "on"));
    EXPECT_EQ(host_->receive(4), b({0x3C, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(printer_.changeStatus("cover-open", "off"));
    EXPECT_EQ(host_->receive(4), b({0x14, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(host_->send(automaticStatusOn(0)));
    ASSERT_TRUE(printer_.waitForText(automaticStatusOn(0), kWaitMs));
    ASSERT_TRUE(printer_.changeStatus("cover-open", "on"));
    // A packet would come ahead of the reply.
    ASSERT_TRUE(host_->send(b({0x10, 0x04, 0x02})));
    EXPECT_EQ(host_->receive(1), b({0x16}));
}

// A printer without GS ( H: the request gives nothing, the next one its
// reply.
TEST_P(OverTransport, APrinterWithoutProcessIdStaysSilent) {
    ASSERT_NO_FATAL_FAILURE(start(4));
    printer_.setAnswersProcessId(false);
    ASSERT_TRUE(host_->send("Cupom 3\n" + processId("7303") + kPaperSensor));
    EXPECT_EQ(host_->receive(1), b({0x00}));
}

const TransportCase kTransports[] = {
    {"Tcp", true},
    {"Terminal", false},
};

INSTANTIATE_TEST_SUITE_P(Hosts, OverTransport, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::vprinter
