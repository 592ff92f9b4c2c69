// SPDX-License-Identifier: LGPL-2.1-or-later
// Eight printers driven at once from eight threads, each on a loopback
// printer of its own: every printer receives its own jobs, byte for byte and
// in order, and nothing of another's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "call_journal_device.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "receipt_support.h"
#include "recording_listener_posix.h"

namespace quilvane::testing {
namespace {

const std::string kSale = QUILVANE_SAT_GOLDEN "/sale.xml";
constexpr int kPrinters = 8;
constexpr int kJobs = 200;

std::string jobText(int printer, int job) {
    char text[64];
    std::snprintf(text, sizeof text, "Impressora %d pedido %d\n", printer, job);
    return text;
}

std::string jobBarcode(int printer, int job) {
    return "{B" + std::to_string(printer) + "-" + std::to_string(job);
}

class ManyPrintersLinuxTest : public LibraryTest {};

TEST_F(ManyPrintersLinuxTest, EightPrintersFromEightThreadsEachGetTheirOwnJobsInOrder) {
    ScopedEnvironment temp("TEMP", directory_->path());
    ASSERT_EQ(VEK_DefineOpcao("Diagnosticos", "nenhum"), 1);

    // Each piece of a job as the default printer makes it, on a device that
    // keeps its bytes: the text and barcode of every job, one receipt with
    // the cut that follows it, and the job's own cut.
    auto journal = std::make_shared<Journal>();
    libraryState().currentDevice = std::make_unique<JournalDevice>(journal);
    libraryState().portClosed = 0;
    std::vector<std::vector<std::string>> pieces(kPrinters, std::vector<std::string>(kJobs));
    std::size_t made = 0;
    auto newBytes = [&] {
        std::string all = journal->bytes();
        std::string fresh = all.substr(made);
        made = all.size();
        return fresh;
    };
    for (int printer = 0; printer < kPrinters; ++printer) {
        for (int job = 0; job < kJobs; ++job) {
            ASSERT_EQ(VEK_ImprimeTexto(jobText(printer, job).c_str()), 1);
            ASSERT_EQ(VEK_ImprimeCodigoBarrasCODE128(jobBarcode(printer, job).c_str()), 1);
            pieces[printer][job] = newBytes();
        }
    }
    ASSERT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    const std::string receipt = newBytes();
    ASSERT_EQ(VEK_AcionaGuilhotina(0), 1);
    const std::string cut = newBytes();

    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::vector<std::string> addresses;
    for (int printer = 0; printer < kPrinters; ++printer) {
        addresses.push_back("127.0.22." + std::to_string(printer + 1));
        listeners.push_back(std::make_unique<RecordingListener>(addresses.back().c_str()));
        ASSERT_TRUE(listeners.back()->ready());
    }
    std::vector<int> numbers(kPrinters, 0);
    std::vector<int> failures(kPrinters, 0);
    std::vector<std::thread> threads;
    for (int printer = 0; printer < kPrinters; ++printer) {
        threads.emplace_back([&, printer] {
            int number = VEK_CriaImpressora();
            numbers[printer] = number;
            if (VEK_SelecionaImpressora(number) != 1 ||
                VEK_IniciaPorta(addresses[printer].c_str()) != 1) {
                failures[printer] = -1;
                return;
            }
            for (int job = 0; job < kJobs; ++job) {
                failures[printer] += VEK_ImprimeTexto(jobText(printer, job).c_str()) != 1;
                failures[printer] +=
                    VEK_ImprimeCodigoBarrasCODE128(jobBarcode(printer, job).c_str()) != 1;
                failures[printer] += VEK_ImprimeSAT(kSale.c_str(), 'F') != 1;
                failures[printer] += VEK_AcionaGuilhotina(0) != 1;
            }
            failures[printer] += VEK_FechaPorta() != 1;
        });
    }
    for (std::thread& thread : threads) thread.join();

    // The identification requests of the open (unanswered), then the jobs.
    const std::string identification = "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44";
    for (int printer = 0; printer < kPrinters; ++printer) {
        EXPECT_EQ(failures[printer], 0) << printer;
        std::string expected = identification;
        for (int job = 0; job < kJobs; ++job) expected += pieces[printer][job] + receipt + cut;
        std::string received = listeners[printer]->waitForBytes(expected.size());
        EXPECT_EQ(received.size(), expected.size()) << printer;
        EXPECT_TRUE(received == expected) << printer;
        // The printer's receipts came from its own command file.
        EXPECT_TRUE(std::filesystem::exists(
            directory_->file("impressao_danfe_sat_" + std::to_string(numbers[printer]) + ".bin")))
            << printer;
    }
}

}  // namespace
}  // namespace quilvane::testing
