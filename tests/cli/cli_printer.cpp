#include "cli_printer.h"

#include "printer_double.h"
#include "tcp_printer.h"

namespace quilvane::testing {
namespace {

// The identification requests of opening a port: model, firmware, its date.
const std::string kIdentification = "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44";
constexpr int kWaitMs = 10000;

}  // namespace

CliPrinter::CliPrinter(const std::string& address)
    : address_(address),
      printer_(std::make_unique<PrinterDouble>()),
      server_(std::make_unique<TcpPrinter>(*printer_, address)) {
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

// Status bytes with their fixed bits (0x12) and the bits of the state.
void CliPrinter::applyReplies() {
    bool silent = state_ == PrinterState::Silent;
    char printer = static_cast<char>(0x12 | (drawerRaised_ ? 0x04 : 0));
    char offline = static_cast<char>(0x12 | (state_ == PrinterState::CoverOpen ? 0x04 : 0));
    char paper = 0x12;
    if (state_ == PrinterState::PaperNearEnd) paper |= 0x0C;
    if (state_ == PrinterState::PaperEnd) paper |= 0x60;
    printer_->setReply(PrinterDouble::statusRequest(1), silent ? "" : std::string(1, printer));
    printer_->setReply(PrinterDouble::statusRequest(2), silent ? "" : std::string(1, offline));
    printer_->setReply(PrinterDouble::statusRequest(4), silent ? "" : std::string(1, paper));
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
