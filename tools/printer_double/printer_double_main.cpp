// quilvane-printer-double: a printer double on a pseudo-terminal for trying
// the library without a printer.
//
//   quilvane-printer-double --link /tmp/ttyPRINTER [--model _GP-80300]
//                           [--record received.bin]
//
// Prints "ready <port>" when the port can be opened and appends every byte it
// receives to the record file (if any) as it arrives; ends on SIGINT or
// SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "pty_printer.h"

int main(int argc, char** argv) {
    std::string link = "/tmp/ttyQUILVANE";
    std::string model = "_GP-80300";
    std::string record;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--link") link = argv[i + 1];
        else if (option == "--model") model = argv[i + 1];
        else if (option == "--record") record = argv[i + 1];
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the serving thread starts

    quilvane::testing::PrinterDouble printer(model);
    std::ofstream out;
    if (!record.empty()) {
        out.open(record, std::ios::binary | std::ios::trunc);
        printer.setObserver([&out](const char* bytes, std::size_t count) {
            out.write(bytes, static_cast<std::streamsize>(count));
            out.flush();
        });
    }
    quilvane::testing::PtyPrinter port(printer, link);
    std::cout << "ready " << port.portName() << std::endl;

    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
