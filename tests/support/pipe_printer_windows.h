// SPDX-License-Identifier: LGPL-2.1-or-later
// The virtual printer on a named pipe (\\.\pipe\...), standing in for a USB
// printer's device under Wine, where none can exist: the library opens
// "USB:\\.\pipe\<name>" with the same CreateFile and bounded overlapped
// reads and writes as a USB printer's device interface. One host at a time;
// after it closes, the next may open the pipe.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "virtual_printer.h"

namespace quilvane::testing {

class PipePrinter {
  public:
    // name is the pipe's name after \\.\pipe\.
    PipePrinter(::quilvane::vprinter::VirtualPrinter& printer, const std::string& name);
    ~PipePrinter();
    PipePrinter(const PipePrinter&) = delete;
    PipePrinter& operator=(const PipePrinter&) = delete;

    bool listening() const { return pipe_ != INVALID_HANDLE_VALUE; }
    // The path a host opens.
    const std::string& path() const { return path_; }
    // From now on the printer reads nothing and so answers nothing, as one
    // that stopped: once the pipe's buffer is full the host's writes wait.
    void stopReading() { reading_ = false; }

  private:
    void serve();
    // Waits for the operation on io or the end of the printer; false for
    // the end (or a failure).
    bool finish(OVERLAPPED& io, DWORD& transferred);
    ::quilvane::vprinter::VirtualPrinter& printer_;
    std::string path_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = nullptr;
    HANDLE event_ = nullptr;
    std::atomic<bool> reading_{true};
    std::thread thread_;
};

}  // namespace quilvane::testing
