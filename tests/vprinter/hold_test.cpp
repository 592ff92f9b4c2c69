// SPDX-License-Identifier: LGPL-2.1-or-later
// A printer that stops printing when its paper runs out, its cover opens
// or it goes offline: it holds what arrives, answers the status and
// identification requests from the held stream in order, takes no more than
// its receive buffer, and prints the held bytes exactly once the condition
// clears.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tcp_transport.h"
#include "virtual_printer.h"

namespace quilvane::vprinter {
namespace {

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

const std::string kCut = b({0x1D, 0x56, 0x00});

// A receipt with status and identification requests between its lines.
std::string receiptWithRequests() {
    return "Cupom 123\n" + b({0x10, 0x04, 0x01}) + b({0x1B, 0x45, 0x01}) + "Total 7,50\n" +
           b({0x1D, 0x49, 0x43}) + b({0x1D, 0x6B, 0x43, 0x0C}) + "789102030405" +
           b({0x10, 0x04, 0x04}) + "fim\n" + kCut;
}

std::vector<std::string> typesOf(const Receipt& receipt) {
    std::vector<std::string> types;
    for (const Event& e : receipt.events) types.push_back(e.type);
    return types;
}

std::size_t countOf(const std::vector<std::string>& types, const std::string& type) {
    std::size_t n = 0;
    for (const std::string& t : types) n += t == type;
    return n;
}

struct StopCase {
    const char* name;
    const char* change;   // the switch that stops the printer
    std::string replies;  // to DLE EOT 1, GS I C, DLE EOT 4 while stopped
};

const StopCase kStopCases[] = {
    {"PaperEnd", "paper-end", b({0x1E}) + "_VPRINTER-80" + std::string(1, '\0') + b({0x72})},
    {"CoverOpen", "cover-open", b({0x1E}) + "_VPRINTER-80" + std::string(1, '\0') + b({0x12})},
    {"Offline", "offline", b({0x1E}) + "_VPRINTER-80" + std::string(1, '\0') + b({0x12})},
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, HoldTheBytesAnswerTheRequestsAndResumeExactly) {
    const StopCase& c = GetParam();
    const std::string bytes = receiptWithRequests();

    VirtualPrinter running;
    running.receive(bytes);
    ASSERT_EQ(running.receipts().size(), 1u);
    const Receipt expected = running.receipts()[0];

    VirtualPrinter printer;
    printer.setHoldWhenStopped(true);
    ASSERT_TRUE(printer.changeStatus(c.change, "on"));
    // Fed in small pieces, as a network gives them.
    std::string replies;
    for (std::size_t at = 0; at < bytes.size(); at += 7)
        replies += printer.receive(bytes.substr(at, 7));
    EXPECT_EQ(replies, c.replies);
    EXPECT_TRUE(printer.receipts().empty());
    EXPECT_TRUE(printer.holding());
    const std::size_t requests = 3 + 3 + 3;
    EXPECT_EQ(printer.heldBytes(), bytes.size() - requests);

    ASSERT_TRUE(printer.changeStatus(c.change, "off"));
    EXPECT_FALSE(printer.holding());
    EXPECT_EQ(printer.heldBytes(), 0u);
    ASSERT_EQ(printer.receipts().size(), 1u);
    const Receipt resumed = printer.receipts()[0];
    EXPECT_EQ(resumed.text, expected.text);
    EXPECT_EQ(resumed.paper.height, expected.paper.height);
    EXPECT_EQ(resumed.paper.bits, expected.paper.bits);

    std::vector<std::string> types = typesOf(resumed);
    ASSERT_EQ(countOf(types, "paper-out"), 1u);
    ASSERT_EQ(countOf(types, "resumed"), 1u);
    EXPECT_EQ(types.front(), "paper-out");
    for (const Event& e : resumed.events) {
        if (e.type == "paper-out") {
            EXPECT_EQ(e.field("reason"), c.change);
        }
        if (e.type == "resumed") {
            EXPECT_EQ(e.field("held_bytes"), std::to_string(bytes.size() - requests));
        }
    }
    // The requests were answered while stopped, before anything printed.
    EXPECT_EQ(countOf(types, "status"), 2u);
    EXPECT_EQ(countOf(types, "identification"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Conditions, Stops, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the switch the printer prints whatever its state, as before.
TEST(Hold, IsOffByDefault) {
    VirtualPrinter printer;
    ASSERT_TRUE(printer.changeStatus("paper-end", "on"));
    EXPECT_EQ(printer.receiveRoom(), static_cast<std::size_t>(-1));
    printer.receive("x\n" + kCut);
    const std::vector<Receipt> receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    for (const Event& e : receipts[0].events) {
        EXPECT_NE(e.type, "paper-out");
        EXPECT_NE(e.type, "resumed");
    }
}

// A render that ends while the printer is stopped keeps the held bytes
// and says so.
TEST(Hold, WhatIsStillHeldAtTheEndIsAnEvent) {
    VirtualPrinter printer;
    printer.setHoldWhenStopped(true);
    ASSERT_TRUE(printer.changeStatus("cover-open", "on"));
    printer.receive("never printed\n");
    printer.finish();
    const std::vector<Receipt> receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 1u);
    const Receipt& receipt = receipts[0];
    EXPECT_TRUE(receipt.text.empty());
    bool held = false;
    for (const Event& e : receipt.events) {
        if (e.type != "held") continue;
        held = true;
        EXPECT_EQ(e.field("bytes"), "14");
        EXPECT_EQ(e.field("reason"), "cover-open");
    }
    EXPECT_TRUE(held);
}

// Over TCP the printer reads no more than its receive buffer while it is
// stopped; the rest waits in the connection until the paper is back.
TEST(Hold, AFullReceiveBufferStopsTakingBytes) {
    VirtualPrinter printer;
    printer.setHoldWhenStopped(true);
    printer.setReceiveBuffer(1000);
    ASSERT_TRUE(printer.changeStatus("paper-end", "on"));
    TcpTransport tcp(printer, "127.0.2.200");
    ASSERT_TRUE(tcp.listening()) << tcp.error();

    std::string bytes;
    for (int i = 0; i < 500; ++i) bytes += "line " + std::to_string(i) + "\n";
    bytes += kCut;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9100);
    ::inet_pton(AF_INET, "127.0.2.200", &peer.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    ASSERT_TRUE(printer.waitForBytes(1000, 20000));
    // Given the time to read more, it does not.
    EXPECT_FALSE(printer.waitForBytes(1001, 300));
    EXPECT_EQ(printer.heldBytes(), 1000u);
    EXPECT_EQ(printer.receiveRoom(), 0u);

    ASSERT_TRUE(printer.changeStatus("paper-end", "off"));
    ASSERT_TRUE(printer.waitForReceipts(1, 20000));
    ::close(fd);
    const Receipt receipt = printer.receipts().at(0);
    ASSERT_EQ(receipt.text.size(), 500u);
    EXPECT_EQ(receipt.text.front(), "line 0");
    EXPECT_EQ(receipt.text.back(), "line 499");
    EXPECT_EQ(printer.received(), bytes);
}

}  // namespace
}  // namespace quilvane::vprinter
