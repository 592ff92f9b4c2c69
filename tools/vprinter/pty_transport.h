// SPDX-License-Identifier: LGPL-2.1-or-later
// The virtual printer on a pseudo-terminal, for the library's serial
// path (Linux).
#pragma once

#include <string>
#include <thread>

#include "virtual_printer.h"

namespace quilvane::vprinter {

class PtyTransport {
  public:
    // With a link path, a symbolic link of that name points at the terminal;
    // the library takes names holding "COM" or "TTY" for serial ports.
    explicit PtyTransport(VirtualPrinter& printer, const std::string& linkPath = "");
    ~PtyTransport();
    PtyTransport(const PtyTransport&) = delete;
    PtyTransport& operator=(const PtyTransport&) = delete;

    bool open() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    // The name a host opens: the link when there is one, else the terminal.
    const std::string& portName() const { return linkPath_.empty() ? slavePath_ : linkPath_; }
    const std::string& terminalPath() const { return slavePath_; }

  private:
    void serve();
    VirtualPrinter& printer_;
    std::string slavePath_;
    std::string linkPath_;
    std::string error_;
    int master_ = -1;
    int keepOpen_ = -1;  // a slave handle, so the master sees no hang-up between opens
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace quilvane::vprinter
