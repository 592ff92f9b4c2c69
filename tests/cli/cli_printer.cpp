// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli_printer.h"

#include "test_printer.h"

namespace quilvane::testing {
namespace {

// The identification requests of opening a port: model, firmware, its date.
const std::string kIdentification = "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44";
constexpr int kWaitMs = 10000;

}  // namespace

CliPrinter::CliPrinter(const std::string& address)
    : address_(address),
      printer_(std::make_unique<TestPrinter>()),
      server_(std::make_unique<TcpTransport>(*printer_, address)) {
    applyReplies();
}

CliPrinter::~CliPrinter() = default;

bool CliPrinter::listening() const {
    return server_->listening();
}

void CliPrinter::setState(PrinterState state) {
    state_ = state;
    applyReplies();
}

void CliPrinter::setDrawerSensorRaised(bool raised) {
    drawerRaised_ = raised;
    applyReplies();
}

// The printer's paper state, and the requests it leaves unanswered.
void CliPrinter::applyReplies() {
    PaperStatus status;
    status.coverOpen = state_ == PrinterState::CoverOpen;
    status.paperNearEnd = state_ == PrinterState::PaperNearEnd;
    status.paperEnd = state_ == PrinterState::PaperEnd;
    status.drawerHigh = drawerRaised_;
    printer_->setStatus(status);
    bool mute = state_ == PrinterState::Mute;
    for (int n : {1, 2, 4}) {
        if (state_ == PrinterState::Silent || mute)
            printer_->setReply(TestPrinter::statusRequest(n), "");
        else
            printer_->clearReply(TestPrinter::statusRequest(n));
    }
    for (const std::string& request : {TestPrinter::modelRequest(), TestPrinter::firmwareRequest(),
                                       TestPrinter::dateRequest()}) {
        if (mute)
            printer_->setReply(request, "");
        else
            printer_->clearReply(request);
    }
}

bool CliPrinter::wasOpened() const {
    return server_->connections() > 0;
}

std::string CliPrinter::printed() const {
    if (!server_->waitForDisconnect(kWaitMs)) return "";
    std::string received = printer_->received();
    if (received.compare(0, kIdentification.size(), kIdentification) == 0)
        received.erase(0, kIdentification.size());
    return received;
}

}  // namespace quilvane::testing
