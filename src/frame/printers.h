// SPDX-License-Identifier: LGPL-2.1-or-later
// The printers of the process: the default printer, number 0, which every
// thread starts with, and those the host makes, numbered from 1 and never
// numbered alike twice while the process lives. Each thread chooses the
// printer its calls act on; calls on different printers run at once, calls
// on one printer one whole call after another.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/library_state.h"

namespace quilvane {

struct Printer {
    explicit Printer(int number) : number(number) {}
    const int number;
    // Held by a thread's outermost exported call for the whole call; the
    // nested calls of that call take it again.
    std::recursive_mutex callMutex;
    // Set, with callMutex held, when the printer is freed: a call that was
    // waiting for it acts on the default printer instead.
    bool freed = false;
    LibraryState state;
};

// The printer the calling thread's calls act on: the one it selected, or the
// default printer when it selected none or the one it selected was freed.
// The default printer is made at the first use after load.
std::shared_ptr<Printer> chosenPrinter();

// The number of the printer that libraryState() gives the calling thread.
int currentPrinterNumber();

// The printer's own name for a file of the temporary folder: the name itself
// on the default printer, "<stem>_N.<extension>" on printer N.
std::string printerFileName(const char* name);

// Makes a printer on the device, with a fresh state whose options are the
// default printer's as they stand; its number, 0 when none could be made.
int addPrinter(std::unique_ptr<DeviceInterfaceCOM> device);

// Makes number the calling thread's choice: 0 always, another number while
// it names a printer; false, and the choice unchanged, otherwise.
bool selectPrinter(int number);

// Waits for the call in progress on printer number, closes its port and
// frees it; false for 0, a number that names no printer, or one freed.
bool freePrinter(int number);

// The numbers of the printers other than the default one, in order.
std::vector<int> otherPrinterNumbers();

// Holds a printer for the calling thread for as long as it lives: its calls
// and libraryState() act on it. Used by steps that act on a printer that is
// not the thread's choice (the unload).
class PrinterHold {
  public:
    // Waits at most waitMilliseconds for the call in progress on it.
    PrinterHold(int number, int waitMilliseconds);
    ~PrinterHold();
    PrinterHold(const PrinterHold&) = delete;
    PrinterHold& operator=(const PrinterHold&) = delete;
    bool held() const { return held_; }
    // Keeps the printer alive, past its destruction with the others: for
    // one whose call did not end in time, which may still be using it.
    void abandon();

  private:
    std::shared_ptr<Printer> printer_;
    std::unique_lock<std::recursive_mutex> lock_;
    std::uintptr_t previous_ = 0;
    bool held_ = false;
};

namespace detail {
// The calling thread's place in the exported calls. The outermost call
// holds the thread's chosen printer for the whole call (lockPrinter: and
// waits for the call in progress on it); the nested ones stay on it.
class CallScope {
  public:
    explicit CallScope(bool lockPrinter) noexcept;
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    bool outermost() const { return outermost_; }
    // False when no printer could be held: the call does nothing.
    bool ready() const { return ready_; }

  private:
    std::shared_ptr<Printer> printer_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool outermost_ = false;
    bool ready_ = true;
};
}  // namespace detail

// Destroys every printer (at unload, through destroyLibraryState).
void destroyPrinters();

}  // namespace quilvane
