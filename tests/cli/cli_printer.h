// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer the command-line host prints to in these tests, on a loopback
// TCP address of its own. The tests speak to it only through this class, so
// the printer behind it can be replaced without touching them.
#pragma once

#include <memory>
#include <string>

namespace quilvane::vprinter {
class TcpTransport;
}

namespace quilvane::testing {

class TestPrinter;

// Silent answers no status request; Mute answers nothing at all, not even
// the identification requests.
enum class PrinterState { Ready, CoverOpen, PaperNearEnd, PaperEnd, Silent, Mute };

class CliPrinter {
  public:
    // Listens on address, TCP port 9100.
    explicit CliPrinter(const std::string& address);
    ~CliPrinter();
    CliPrinter(const CliPrinter&) = delete;
    CliPrinter& operator=(const CliPrinter&) = delete;

    bool listening() const;
    // What --port is given.
    const std::string& port() const { return address_; }

    // What the printer reports to status requests from now on.
    void setState(PrinterState state);
    // The level of the drawer sensor (the default is raised).
    void setDrawerSensorRaised(bool raised);

    // Whether a host has connected so far (a connection that is still
    // waiting to be taken does not count).
    bool wasOpened() const;
    // Everything the host sent after the identification that opening the
    // port makes, once the host has opened and closed the port; empty when
    // that does not happen within seconds.
    std::string printed() const;

  private:
    std::string address_;
    std::unique_ptr<TestPrinter> printer_;
    std::unique_ptr<vprinter::TcpTransport> server_;
    PrinterState state_ = PrinterState::Ready;
    bool drawerRaised_ = true;
    void applyReplies();
};

}  // namespace quilvane::testing
