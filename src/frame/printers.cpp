// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/printers.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <map>

#include "frame/thread_values.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

// The printers by number, made with the default printer at the first use
// and destroyed at unload, explicitly: their life must not depend on the
// order in which the run time destroys statics, and a host that loads and
// unloads the library many times must not leak them.
using PrinterMap = std::map<int, std::shared_ptr<Printer>>;
std::mutex gPrintersMutex;
PrinterMap* gPrinters = nullptr;
// The last number given: kept across unloads of a library linked in, so
// that a thread's stale choice never names a newer printer.
int gLastNumber = 0;

// With gPrintersMutex held.
PrinterMap& printers() {
    if (!gPrinters) {
        auto made = std::make_unique<PrinterMap>();
        (*made)[0] = std::make_shared<Printer>(0);
        gPrinters = made.release();
    }
    return *gPrinters;
}

std::shared_ptr<Printer> findPrinter(int number) {
    std::lock_guard<std::mutex> lock(gPrintersMutex);
    PrinterMap& all = printers();
    auto found = all.find(number);
    return found == all.end() ? nullptr : found->second;
}

Printer* heldPrinter() {
    return reinterpret_cast<Printer*>(threadValue(ThreadValue::HeldPrinter));
}

int chosenNumber() {
    return static_cast<int>(threadValue(ThreadValue::ChosenPrinter));
}

}  // namespace

std::shared_ptr<Printer> chosenPrinter() {
    std::lock_guard<std::mutex> lock(gPrintersMutex);
    PrinterMap& all = printers();
    auto found = all.find(chosenNumber());
    return found == all.end() ? all[0] : found->second;
}

LibraryState& libraryState() {
    if (Printer* held = heldPrinter()) return held->state;
    // Outside a call (the load and unload steps, the tests): the registry
    // keeps the printer alive.
    return chosenPrinter()->state;
}

int currentPrinterNumber() {
    if (Printer* held = heldPrinter()) return held->number;
    return chosenPrinter()->number;
}

std::string printerFileName(const char* name) {
    int number = currentPrinterNumber();
    if (number == 0) return name;
    const char* dot = std::strrchr(name, '.');
    std::size_t stem = dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    return std::string(name, stem) + "_" + std::to_string(number) + (dot ? dot : "");
}

int addPrinter(std::unique_ptr<DeviceInterfaceCOM> device) {
    int number = 0;
    std::shared_ptr<Printer> defaultPrinter;
    {
        std::lock_guard<std::mutex> lock(gPrintersMutex);
        if (gLastNumber == INT_MAX) return 0;
        number = ++gLastNumber;
        defaultPrinter = printers()[0];
    }
    auto printer = std::make_shared<Printer>(number);
    {
        // The default printer's options as they stand, even during its call.
        std::lock_guard<std::mutex> lock(defaultPrinter->state.optionsMutex);
        static_cast<OptionSettings&>(printer->state) =
            static_cast<const OptionSettings&>(defaultPrinter->state);
    }
    printer->state.currentDevice = std::move(device);
    std::lock_guard<std::mutex> lock(gPrintersMutex);
    printers()[number] = std::move(printer);
    return number;
}

bool selectPrinter(int number) {
    if (number < 0 || (number > 0 && !findPrinter(number))) return false;
    setThreadValue(ThreadValue::ChosenPrinter, static_cast<std::uintptr_t>(number));
    return true;
}

bool freePrinter(int number) {
    if (number <= 0) return false;
    std::shared_ptr<Printer> printer = findPrinter(number);
    if (!printer) return false;
    std::uintptr_t previous = threadValue(ThreadValue::HeldPrinter);
    bool freed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(printer->callMutex);
        if (!printer->freed) {
            printer->freed = true;
            // The device's own diagnostics and waits are the printer's.
            setThreadValue(ThreadValue::HeldPrinter,
                           reinterpret_cast<std::uintptr_t>(printer.get()));
            LibraryState& state = printer->state;
            state.portOpen = false;
            try {
                if (state.currentDevice) state.currentDevice->close();
                state.currentDevice.reset();
            } catch (...) {
            }
            setThreadValue(ThreadValue::HeldPrinter, previous);
            std::lock_guard<std::mutex> registry(gPrintersMutex);
            printers().erase(number);
            freed = true;
        }
    }
    return freed;
}

std::vector<int> otherPrinterNumbers() {
    std::vector<int> numbers;
    std::lock_guard<std::mutex> lock(gPrintersMutex);
    for (const auto& entry : printers())
        if (entry.first != 0) numbers.push_back(entry.first);
    return numbers;
}

PrinterHold::PrinterHold(int number, int waitMilliseconds)
    : printer_(findPrinter(number)), previous_(threadValue(ThreadValue::HeldPrinter)) {
    if (!printer_) return;
    // Polled rather than a timed lock, which ThreadSanitizer's run time does
    // not follow; only the unload waits this way.
    lock_ = std::unique_lock<std::recursive_mutex>(printer_->callMutex, std::defer_lock);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (!lock_.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        platform::sleepMilliseconds(1);
    }
    held_ = true;
    setThreadValue(ThreadValue::HeldPrinter, reinterpret_cast<std::uintptr_t>(printer_.get()));
}

PrinterHold::~PrinterHold() {
    if (held_) setThreadValue(ThreadValue::HeldPrinter, previous_);
}

void PrinterHold::abandon() {
    // Never destroyed: the memory stays for the call that still runs on it.
    if (printer_) new std::shared_ptr<Printer>(printer_);
}

namespace detail {

CallScope::CallScope(bool lockPrinter) noexcept {
    std::uintptr_t depth = 0;
    try {
        depth = threadValue(ThreadValue::CallDepth);
        setThreadValue(ThreadValue::CallDepth, depth + 1);
    } catch (...) {
    }
    if (depth > 0) return;
    outermost_ = true;
    try {
        if (Printer* held = heldPrinter()) {
            // A step that holds a printer makes the call: the thread has its
            // lock already.
            if (lockPrinter) lock_ = std::unique_lock<std::recursive_mutex>(held->callMutex);
            return;
        }
        for (;;) {
            printer_ = chosenPrinter();
            if (!lockPrinter) break;
            lock_ = std::unique_lock<std::recursive_mutex>(printer_->callMutex);
            if (!printer_->freed) break;
            // Freed while this call waited: the thread's choice now gives
            // the default printer.
            lock_.unlock();
        }
        setThreadValue(ThreadValue::HeldPrinter, reinterpret_cast<std::uintptr_t>(printer_.get()));
    } catch (...) {
        ready_ = false;
        printer_.reset();
    }
}

CallScope::~CallScope() {
    try {
        if (printer_) setThreadValue(ThreadValue::HeldPrinter, 0);
        setThreadValue(ThreadValue::CallDepth, threadValue(ThreadValue::CallDepth) - 1);
    } catch (...) {
    }
}

}  // namespace detail

void destroyPrinters() {
    PrinterMap* all = nullptr;
    {
        std::lock_guard<std::mutex> lock(gPrintersMutex);
        all = gPrinters;
        gPrinters = nullptr;
    }
    delete all;
}

void destroyLibraryState() {
    destroyPrinters();
    destroyThreadValues();
}

}  // namespace quilvane
