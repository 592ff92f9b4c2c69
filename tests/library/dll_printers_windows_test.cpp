// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host drives two printers from two threads through quilvane.dll,
// each on a virtual printer of its own: each gets its own text, in order.
#include <string>
#include <thread>

#include "dll_host.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

constexpr int kJobs = 100;

std::string jobText(int printer, int job) {
    return "impressora " + std::to_string(printer) + " pedido " + std::to_string(job) + "\n";
}

TEST(DllPrintersWindowsTest, TwoThreadsDriveTwoPrintersAtOnce) {
    const char* addresses[2] = {"127.0.22.11", "127.0.22.12"};
    TestPrinter first;
    TestPrinter second;
    TcpTransport firstServer(first, addresses[0]);
    TcpTransport secondServer(second, addresses[1]);
    ASSERT_TRUE(firstServer.listening());
    ASSERT_TRUE(secondServer.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());

    int numbers[2] = {};
    int failures[2] = {};
    auto drive = [&](int index) {
        // One thread through each family.
        const char* family = index == 0 ? "VEK_" : "ZAL_";
        numbers[index] = host.invoke((std::string(family) + "CriaImpressora").c_str());
        if (numbers[index] < 1 ||
            host.invoke((std::string(family) + "SelecionaImpressora").c_str(), numbers[index]) !=
                1 ||
            host.iniciaPorta(addresses[index]) != 1) {
            failures[index] = -1;
            return;
        }
        for (int job = 0; job < kJobs; ++job)
            failures[index] += host.imprimeTexto(jobText(index, job).c_str()) != 1;
        failures[index] += host.fechaPorta() != 1;
    };
    std::thread one(drive, 0);
    std::thread two(drive, 1);
    one.join();
    two.join();

    TestPrinter* printers[2] = {&first, &second};
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(failures[index], 0) << index;
        std::string expected = "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44";
        for (int job = 0; job < kJobs; ++job) expected += jobText(index, job);
        EXPECT_TRUE(printers[index]->waitForBytes(expected.size(), 20000)) << index;
        EXPECT_EQ(printers[index]->received(), expected) << index;
    }
    EXPECT_NE(numbers[0], numbers[1]);
    // One freed by the host, the other left to the DLL's unload.
    EXPECT_EQ(host.invoke("VEK_LiberaImpressora", numbers[0]), 1);
    EXPECT_EQ(host.invoke("ZAL_SelecionaImpressora", numbers[0]), 0);
}

}  // namespace
}  // namespace quilvane::testing
