// SPDX-License-Identifier: LGPL-2.1-or-later
// Printers of their own driven from as many threads at once, against one
// printer from one thread: each thread prints the same jobs (text lines, a
// barcode, a CF-e sale receipt and a cut) to its printer, whose connection
// goes to a loopback printer of its own. An iteration ends when every
// printer has received every byte of its jobs.
#include "printers_bench.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inputs.h"
#include "quilvane.h"
#include "session.h"

namespace quilvane::bench {
namespace {

constexpr int kJobsPerThread = 25;
constexpr int kDeliveryTimeoutMs = 60000;

struct Printer {
    int number = 0;
    std::unique_ptr<LoopbackPrinter> sink;
};

const std::string& saleFile() {
    static const std::string path = [] {
        std::string p = workDirectory() + "/bench-printers-sale.xml";
        return writeFile(p, saleXml(10)) ? p : std::string();
    }();
    return path;
}

// One job; true when every call did its work.
bool printJob(const std::string& xml) {
    return VEK_ImprimeTexto("MESA 12\n2x Pastel de queijo\n1x Caldo verde\n") == 1 &&
           VEK_ImprimeCodigoBarrasEAN13("789012345678") == 1 &&
           VEK_ImprimeSAT(xml.c_str(), 'F') == 1 && VEK_AcionaGuilhotina(1) == 1;
}

// The bytes of one job, printed once by the default printer to a recording
// device.
std::size_t jobBytes(const std::string& xml) {
    AppendDevice& device = useAppendDevice();
    return printJob(xml) ? device.bytes.size() : 0;
}

// The printers, made once for the run, each connected to its loopback
// printer; empty when one could not be made or connected.
std::vector<Printer>& printers() {
    static std::vector<Printer> made = [] {
        std::vector<Printer> list(kBenchPrinters);
        for (Printer& printer : list) {
            printer.number = VEK_CriaImpressora();
            printer.sink = std::make_unique<LoopbackPrinter>();
            if (printer.number <= 0 || VEK_SelecionaImpressora(printer.number) != 1 ||
                !connectLoopbackPrinter(*printer.sink)) {
                VEK_SelecionaImpressora(0);
                return std::vector<Printer>();
            }
        }
        VEK_SelecionaImpressora(0);
        return list;
    }();
    return made;
}

void BM_Printers(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::string& xml = saleFile();
    if (xml.empty()) return state.SkipWithError("the XML file was not written");
    const std::size_t bytes = jobBytes(xml);
    if (bytes == 0) return state.SkipWithError("the job was not printed");
    std::vector<Printer>& list = printers();
    if (static_cast<int>(list.size()) < threads)
        return state.SkipWithError("the printers were not made and connected");

    for (auto _ : state) {
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                Printer& printer = list[static_cast<std::size_t>(i)];
                ByteCounter& received = printer.sink->received();
                const std::uint64_t total = received.count() + kJobsPerThread * bytes;
                // A thread starts on the default printer.
                bool done = VEK_SelecionaImpressora(printer.number) == 1;
                for (int job = 0; done && job < kJobsPerThread; ++job) done = printJob(xml);
                if (!done || !received.waitFor(total, kDeliveryTimeoutMs) ||
                    received.count() != total)
                    ++failures;
            });
        }
        for (std::thread& worker : workers) worker.join();
        if (failures.load() != 0)
            return state.SkipWithError("a printer did not receive exactly its jobs' bytes");
    }
    state.counters["jobs"] = static_cast<double>(threads * kJobsPerThread);
}
BENCHMARK(BM_Printers)
    ->Name("printers")
    ->Arg(1)
    ->Arg(kBenchPrinters)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quilvane::bench
