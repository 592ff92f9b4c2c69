// SPDX-License-Identifier: LGPL-2.1-or-later
// Several printers in one process: their numbers, each thread's choice, what
// a new printer starts with, whole calls on a printer two threads share, a
// printer freed while a thread prints to it, and the default printer left as
// it was, bytes, call log and files, by printers that print beside it.
#include "frame/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "call_journal_device.h"
#include "commands/barcode_builder.h"
#include "file_text.h"
#include "frame/call_log.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "receipt_support.h"

namespace quilvane::testing {
namespace {

const std::string kSale = QUILVANE_SAT_GOLDEN "/sale.xml";

class PrintersTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        temp_ = std::make_unique<ScopedEnvironment>("TEMP", directory_->path());
        // The receipts' diagnostics would fill the test's output; new
        // printers take the option from the default printer.
        ASSERT_EQ(VEK_DefineOpcao("Diagnosticos", "nenhum"), 1);
    }
    void TearDown() override {
        LibraryTest::TearDown();
        temp_.reset();
    }

    // A journal on the calling thread's current printer, its gate open.
    static std::shared_ptr<Journal> journalHere() {
        auto journal = std::make_shared<Journal>();
        libraryState().currentDevice = std::make_unique<JournalDevice>(journal);
        libraryState().portClosed = 0;
        return journal;
    }
    // A new printer with a journal, selected on the calling thread.
    static std::shared_ptr<Journal> newPrinterWithJournal(int& number) {
        number = VEK_CriaImpressora();
        EXPECT_GE(number, 1);
        EXPECT_EQ(VEK_SelecionaImpressora(number), 1);
        return journalHere();
    }

    std::unique_ptr<ScopedEnvironment> temp_;
};

// The writes of each call, as the journal splits them at the call ends;
// false when a call's writes came from more than one thread.
bool callsAreWhole(const std::vector<JournalEntry>& entries, int& calls) {
    calls = 0;
    std::vector<const JournalEntry*> pending;
    for (const JournalEntry& entry : entries) {
        if (entry.kind == JournalEntry::Write) {
            pending.push_back(&entry);
        } else if (entry.kind == JournalEntry::CallEnd) {
            for (const JournalEntry* write : pending)
                if (write->thread != entry.thread) return false;
            pending.clear();
            ++calls;
        }
    }
    return pending.empty();
}

TEST_F(PrintersTest, NumbersAreNeverGivenTwiceAndNameOnlyLivePrinters) {
    int first = VEK_CriaImpressora();
    int second = ZAL_CriaImpressora();
    EXPECT_GE(first, 1);
    EXPECT_GT(second, first);
    EXPECT_EQ(VEK_LiberaImpressora(second), 1);
    int third = VEK_CriaImpressora();
    EXPECT_GT(third, second);

    struct Case {
        int number;
        int select;
        int free;
    };
    // The default printer can be selected, never freed; a freed number and
    // one never given name nothing.
    const Case cases[] = {{0, 1, 0}, {second, 0, 0}, {third + 100, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VEK_SelecionaImpressora(c.number), c.select) << c.number;
        EXPECT_EQ(ZAL_SelecionaImpressora(c.number), c.select) << c.number;
        EXPECT_EQ(VEK_LiberaImpressora(c.number), c.free) << c.number;
        EXPECT_EQ(ZAL_LiberaImpressora(c.number), c.free) << c.number;
    }
    EXPECT_EQ(ZAL_LiberaImpressora(first), 1);
    EXPECT_EQ(VEK_LiberaImpressora(first), 0);

    // Nor after an unload and a load in the same process.
    reload(nullptr);
    EXPECT_GT(VEK_CriaImpressora(), third);
}

TEST_F(PrintersTest, EachThreadActsOnItsOwnChoice) {
    std::shared_ptr<Journal> onDefault = journalHere();
    int number = 0;
    std::shared_ptr<Journal> onNew = newPrinterWithJournal(number);
    int other = VEK_CriaImpressora();
    ASSERT_EQ(VEK_LiberaImpressora(other), 1);

    // A freed number leaves the choice as it was.
    EXPECT_EQ(VEK_SelecionaImpressora(other), 0);
    ASSERT_EQ(VEK_ImprimeTexto("mine"), 1);
    // Another thread starts on the default printer.
    std::thread([] { EXPECT_EQ(VEK_ImprimeTexto("theirs"), 1); }).join();
    EXPECT_EQ(onNew->bytes(), "mine");
    EXPECT_EQ(onDefault->bytes(), "theirs");

    // Its own printer freed, the thread is back on the default printer.
    ASSERT_EQ(VEK_LiberaImpressora(number), 1);
    ASSERT_EQ(VEK_ImprimeTexto("after"), 1);
    EXPECT_EQ(onDefault->bytes(), "theirsafter");
    EXPECT_EQ(onNew->bytes(), "mine");
    EXPECT_EQ(currentPrinterNumber(), 0);
}

TEST_F(PrintersTest, ANewPrinterStartsFromDefaultsAndTheDefaultPrintersOptions) {
    journalHere();
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "860"), 1);
    ASSERT_EQ(VEK_ConfiguraTaxaSerial(9600), 1);
    ASSERT_EQ(VEK_ConfiguraCodigoBarras(80, 2, 1, 0, 0), 1);
    ASSERT_EQ(VEK_LinhasGuilhotina("7"), 1);
    int number = VEK_CriaImpressora();
    // Changed after the new printer was made: not its.
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);

    ASSERT_EQ(VEK_SelecionaImpressora(number), 1);
    const LibraryState& state = libraryState();
    EXPECT_EQ(state.codePage, 860);
    EXPECT_TRUE(state.codePageSelected);
    EXPECT_EQ(state.diagnostics, Diagnostics::None);
    EXPECT_FALSE(state.shortReplyWaits);
    EXPECT_EQ(state.baudRate, 19200);
    EXPECT_EQ(state.cutFeedLines, 3);
    EXPECT_EQ(state.portClosed, 1);
    EXPECT_EQ(barcodeBuilder()->barHeight, 162);

    // Its own settings leave the default printer's alone.
    ASSERT_EQ(VEK_DefineOpcao("PaginaCodigo", "850"), 1);
    ASSERT_EQ(VEK_SelecionaImpressora(0), 1);
    EXPECT_EQ(libraryState().codePage, 860);
    EXPECT_EQ(libraryState().baudRate, 9600);
    EXPECT_EQ(barcodeBuilder()->barHeight, 80);
}

TEST_F(PrintersTest, TwoThreadsOnOnePrinterRunWholeCallsOneAfterAnother) {
    int number = 0;
    std::shared_ptr<Journal> journal = newPrinterWithJournal(number);
    constexpr int kRounds = 25;
    auto print = [number](const char* text) {
        ASSERT_EQ(VEK_SelecionaImpressora(number), 1);
        for (int round = 0; round < kRounds; ++round) {
            // Many writes in one call: the receipt's own, through nested
            // calls that must stay on the printer.
            EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
            EXPECT_EQ(VEK_FormataTX(text, 2, 0, 0, 1, 1), 1);
        }
    };
    std::thread first(print, "primeiro");
    std::thread second(print, "segundo");
    first.join();
    second.join();

    int calls = 0;
    EXPECT_TRUE(callsAreWhole(journal->copy(), calls));
    EXPECT_EQ(calls, 2 * 2 * kRounds);
    // The printer's own command file, not the default printer's.
    EXPECT_TRUE(std::filesystem::exists(
        directory_->file("impressao_danfe_sat_" + std::to_string(number) + ".bin")));
    EXPECT_FALSE(std::filesystem::exists(directory_->file("impressao_danfe_sat.bin")));
}

TEST_F(PrintersTest, FreeingAPrinterWaitsForTheCallInProgress) {
    std::shared_ptr<Journal> onDefault = journalHere();
    int number = 0;
    std::shared_ptr<Journal> journal = newPrinterWithJournal(number);
    ASSERT_EQ(VEK_SelecionaImpressora(0), 1);
    journal->holdWrites = true;

    std::promise<void> freeDone;
    std::thread printer([&, number] {
        ASSERT_EQ(VEK_SelecionaImpressora(number), 1);
        EXPECT_EQ(VEK_ImprimeTexto("while freed"), 1);
        freeDone.get_future().wait();
        // The thread's choice names a freed printer: the default one.
        EXPECT_EQ(VEK_ImprimeTexto("then"), 1);
    });
    {
        std::unique_lock<std::mutex> lock(journal->mutex);
        ASSERT_TRUE(journal->changed.wait_for(lock, std::chrono::seconds(60),
                                              [&] { return journal->writeWaiting; }));
    }
    auto freed = std::async(std::launch::async, [number] { return VEK_LiberaImpressora(number); });
    // A free that does not wait ends here at once; one that waits is let go
    // after the bound, when the write is.
    freed.wait_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(journal->mutex);
        journal->holdWrites = false;
        journal->changed.notify_all();
    }
    EXPECT_EQ(freed.get(), 1);
    freeDone.set_value();
    printer.join();

    std::vector<JournalEntry> entries = journal->copy();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, JournalEntry::Write);
    EXPECT_EQ(entries[1].kind, JournalEntry::CallEnd);
    EXPECT_EQ(entries[2].kind, JournalEntry::Close);
    EXPECT_EQ(onDefault->bytes(), "then");
}

TEST_F(PrintersTest, ACallInProgressHoldsOnlyItsOwnPrinter) {
    // The held call is on the default printer, whose options a new printer
    // copies.
    std::shared_ptr<Journal> heldJournal = journalHere();
    const int held = 0;
    int free = 0;
    std::shared_ptr<Journal> freeJournal = newPrinterWithJournal(free);
    int other = 0;
    std::shared_ptr<Journal> otherJournal = newPrinterWithJournal(other);
    heldJournal->holdWrites = true;
    std::thread waiting([held] {
        ASSERT_EQ(VEK_SelecionaImpressora(held), 1);
        EXPECT_EQ(VEK_ImprimeTexto("held"), 1);
    });
    {
        std::unique_lock<std::mutex> lock(heldJournal->mutex);
        ASSERT_TRUE(heldJournal->changed.wait_for(lock, std::chrono::seconds(60),
                                                  [&] { return heldJournal->writeWaiting; }));
    }
    // The other printers and the printer functions go on.
    auto others = std::async(std::launch::async, [free, other] {
        int done = VEK_SelecionaImpressora(free) + VEK_ImprimeTexto("free");
        done += VEK_SelecionaImpressora(other) + VEK_ImprimeTexto("other");
        return done + (VEK_CriaImpressora() > 0 ? 1 : 0);
    });
    bool ranMeanwhile = others.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    {
        std::lock_guard<std::mutex> lock(heldJournal->mutex);
        heldJournal->holdWrites = false;
        heldJournal->changed.notify_all();
    }
    waiting.join();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(others.get(), 5);
    EXPECT_EQ(freeJournal->bytes(), "free");
    EXPECT_EQ(otherJournal->bytes(), "other");
    EXPECT_EQ(heldJournal->bytes(), "held");
}

TEST_F(PrintersTest, TheUnloadClosesThePortOfEveryPrinter) {
    std::vector<std::shared_ptr<Journal>> journals;
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        journals.push_back(newPrinterWithJournal(number));
        libraryState().portOpen = true;
    }
    reload(nullptr);
    for (const auto& journal : journals) {
        std::vector<JournalEntry> entries = journal->copy();
        EXPECT_EQ(
            std::count_if(entries.begin(), entries.end(),
                          [](const JournalEntry& e) { return e.kind == JournalEntry::Close; }),
            1);
    }
}

// What the default printer leaves: what its device received, its call log
// records and the files of the temporary folder.
struct DefaultPrinterRun {
    std::string bytes;
    std::vector<std::string> records;
    std::set<std::string> files;
};

void printTheJobs(const char* text) {
    EXPECT_EQ(VEK_ImprimeTexto(text), 1);
    EXPECT_EQ(VEK_ImprimeCodigoBarrasCODE128("{B123456"), 1);
    EXPECT_EQ(VEK_ImprimeSAT(kSale.c_str(), 'F'), 1);
    EXPECT_EQ(VEK_AcionaGuilhotina(1), 1);
}

bool isPrinterFunctionRecord(const std::string& record) {
    return record.find("CriaImpressora") != std::string::npos ||
           record.find("SelecionaImpressora") != std::string::npos;
}

TEST_F(PrintersTest, TheDefaultPrinterIsUnchangedByPrintersBesideIt) {
    auto run = [&](bool withOthers) -> DefaultPrinterRun {
        reload("GeraArqLog=1\nDiagnosticos=nenhum\n");
        for (const std::string& name : logFiles()) std::filesystem::remove(name);
        std::shared_ptr<Journal> journal = journalHere();
        std::vector<std::thread> others;
        std::vector<std::shared_ptr<Journal>> theirs(withOthers ? 2 : 0);
        std::vector<int> numbers(theirs.size());
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            others.emplace_back([&, i] {
                theirs[i] = newPrinterWithJournal(numbers[i]);
                for (int round = 0; round < 3; ++round) printTheJobs("cozinha");
            });
        }
        for (int round = 0; round < 3; ++round) printTheJobs("caixa");
        for (std::thread& other : others) other.join();

        DefaultPrinterRun result;
        result.bytes = journal->bytes();
        for (const std::string& record : logRecords()) {
            if (isPrinterFunctionRecord(record)) continue;
            if (record.rfind("[Impressora ", 0) == 0) {
                // Theirs name their printer.
                std::size_t end = record.find("] ");
                int number = end == std::string::npos ? 0 : std::stoi(record.substr(12, end - 12));
                EXPECT_TRUE(std::find(numbers.begin(), numbers.end(), number) != numbers.end())
                    << record;
                continue;
            }
            result.records.push_back(record);
        }
        for (const auto& entry : std::filesystem::directory_iterator(directory_->path()))
            result.files.insert(entry.path().filename().string());
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            // Their receipts went to their printers, from files of their own.
            EXPECT_NE(theirs[i]->bytes().find("cozinha"), std::string::npos);
            std::string suffix = "_" + std::to_string(numbers[i]);
            EXPECT_EQ(result.files.erase("impressao_danfe_sat" + suffix + ".bin"), 1u);
            EXPECT_EQ(result.files.erase("qrCodeSAT" + suffix + ".bmp"), 1u);
        }
        return result;
    };
    DefaultPrinterRun alone = run(false);
    DefaultPrinterRun beside = run(true);
    EXPECT_NE(alone.bytes.find("caixa"), std::string::npos);
    EXPECT_TRUE(alone.bytes == beside.bytes);
    EXPECT_EQ(alone.records, beside.records);
    EXPECT_EQ(alone.files, beside.files);
    EXPECT_EQ(alone.files.count("impressao_danfe_sat.bin"), 1u);
}

}  // namespace
}  // namespace quilvane::testing
