// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer of the tests: the virtual printer, on a TCP listener or (on
// Linux) a pseudo-terminal. It answers as the 64-column model GP-80300
// unless told another model; tests set its paper state, or script exact
// replies to the requests below for printers that answer wrongly or not at all.
#pragma once

#include <string>

#include "tcp_transport.h"
#include "virtual_printer.h"
#ifndef _WIN32
#include "pty_transport.h"
#endif

namespace quilvane::testing {

using ::quilvane::vprinter::PaperStatus;
using ::quilvane::vprinter::TcpTransport;
#ifndef _WIN32
using ::quilvane::vprinter::PtyTransport;
#endif

class TestPrinter : public ::quilvane::vprinter::VirtualPrinter {
  public:
    // model is the text of the GS I 'C' reply, without its leading "_".
    explicit TestPrinter(const std::string& model = ::quilvane::vprinter::Identity::kWideModel) {
        ::quilvane::vprinter::Identity answers;
        answers.model = model;
        setIdentity(answers);
    }

    // The requests the library sends, for scripted replies.
    static std::string modelRequest() { return "\x1D\x49\x43"; }
    static std::string firmwareRequest() { return "\x1D\x49\x41"; }
    static std::string dateRequest() { return "\x1D\x49\x44"; }
    static std::string statusRequest(int n) { return std::string("\x10\x04", 2) + char(n); }
};

}  // namespace quilvane::testing
