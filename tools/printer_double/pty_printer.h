// A printer double on a pseudo-terminal (Linux).
#pragma once

#include <string>
#include <thread>

#include "printer_double.h"

namespace quilvane::testing {

// Serves a printer double on the master side of a new pseudo-terminal.
class PtyPrinter {
public:
    // With a link path, a symbolic link of that name points at the terminal
    // (serial port names must hold "COM" or "TTY").
    explicit PtyPrinter(PrinterDouble& printer, const std::string& linkPath = "");
    ~PtyPrinter();
    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    // The name a host opens: the link when there is one, else the terminal.
    const std::string& portName() const { return linkPath_.empty() ? slavePath_ : linkPath_; }
    const std::string& terminalPath() const { return slavePath_; }

private:
    void serve();
    PrinterDouble& printer_;
    std::string slavePath_;
    std::string linkPath_;
    int master_ = -1;
    int keepOpen_ = -1;  // a slave handle, so the master sees no hang-up between opens
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace quilvane::testing
