// quilvane-printer-double: a printer double on a pseudo-terminal for trying
// the library without a printer.
//
//   quilvane-printer-double --link /tmp/ttyPRINTER [--model _GP-80300]
//                           [--record received.bin]
//
// Prints "ready <port>" when the port can be opened; on SIGINT or SIGTERM it
// writes everything it received to the record file (if any) and ends.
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
    quilvane::testing::PtyPrinter port(printer, link);
    std::cout << "ready " << port.portName() << std::endl;

    int signal = 0;
    sigwait(&stop, &signal);
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary);
        std::string bytes = printer.received();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
