// SPDX-License-Identifier: LGPL-2.1-or-later
// The forms of a network printer's name, split into host and port.
#include "device/network_name.h"

#include <gtest/gtest.h>

namespace quilvane::testing {
namespace {

struct SplitCase {
    const char* name;
    const char* text;
    bool valid;
    const char* host;
    int port;
};

class NetworkNameTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(NetworkNameTest, Splits) {
    NetworkName name;
    ASSERT_EQ(splitNetworkName(GetParam().text, name), GetParam().valid) << GetParam().text;
    if (!GetParam().valid) return;
    EXPECT_EQ(name.host, GetParam().host);
    EXPECT_EQ(name.port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NetworkNameTest,
    ::testing::Values(SplitCase{"DottedAddress", "192.168.0.50", true, "192.168.0.50", -1},
                      SplitCase{"DottedAddressAndPort", "192.168.0.50:9101", true, "192.168.0.50",
                                9101},
                      SplitCase{"HostName", "printer.local", true, "printer.local", -1},
                      SplitCase{"HostNameAndPort", "caixa-2:6001", true, "caixa-2", 6001},
                      SplitCase{"BracketedV6AndPort", "[::1]:9100", true, "::1", 9100},
                      SplitCase{"BracketedV6", "[fe80::1%eth0]", true, "fe80::1%eth0", -1},
                      SplitCase{"BareV6", "2001:db8::7", true, "2001:db8::7", -1},
                      SplitCase{"HighestPort", "h:65535", true, "h", 65535},
                      SplitCase{"PortZero", "h:0", false, "", 0},
                      SplitCase{"PortTooLarge", "h:65536", false, "", 0},
                      SplitCase{"EmptyPort", "h:", false, "", 0},
                      SplitCase{"LettersInPort", "h:91a", false, "", 0},
                      SplitCase{"Empty", "", false, "", 0},
                      SplitCase{"OnlyPort", ":9100", false, "", 0},
                      SplitCase{"Blank", "my printer", false, "", 0},
                      SplitCase{"UnclosedBracket", "[::1:9100", false, "", 0},
                      SplitCase{"TextAfterBracket", "[::1]x", false, "", 0},
                      SplitCase{"NameInBrackets", "[printer]:9100", false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
