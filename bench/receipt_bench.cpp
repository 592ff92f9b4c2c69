// SPDX-License-Identifier: LGPL-2.1-or-later
// The CF-e SAT sale receipt, from its XML file to the last byte at a
// loopback printer, and the virtual printer drawing the same receipt.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "inputs.h"
#include "quilvane.h"
#include "receipt_output.h"
#include "resident.h"
#include "session.h"
#include "virtual_printer.h"

namespace quilvane::bench {
namespace {

constexpr int kDeliveryTimeoutMs = 30000;

// The sale document of `items` items, written once per run.
const std::string& saleFile(int items) {
    static std::map<int, std::string> paths;
    std::string& path = paths[items];
    if (path.empty()) {
        std::string p = workDirectory() + "/bench-sale-" + std::to_string(items) + ".xml";
        if (writeFile(p, saleXml(items))) path = p;
    }
    return path;
}

std::string commandFilePath() {
    return workDirectory() + "/impressao_danfe_sat.bin";
}

// Everything the receipt sends (command file, mode reset, feed and cut),
// printed once to a recording device.
std::vector<char> receiptBytes(const std::string& xml) {
    AppendDevice& printer = useAppendDevice();
    if (VEK_ImprimeSAT(xml.c_str(), 'F') != 1) return {};
    return printer.bytes;
}

void BM_SaleReceipt(benchmark::State& state) {
    const std::string& xml = saleFile(static_cast<int>(state.range(0)));
    if (xml.empty()) return state.SkipWithError("the XML file was not written");
    const std::vector<char> expected = receiptBytes(xml);
    if (expected.empty()) return state.SkipWithError("the receipt was not printed");
    if (!useLoopbackPrinter()) return state.SkipWithError("no loopback printer");
    ByteCounter& received = loopbackPrinter().received();

    for (auto _ : state) {
        const std::uint64_t total = received.count() + expected.size();
        if (VEK_ImprimeSAT(xml.c_str(), 'F') != 1 || !received.waitFor(total, kDeliveryTimeoutMs))
            return state.SkipWithError("the printer did not receive the whole receipt");
    }
    state.counters["wire_bytes"] = static_cast<double>(expected.size());

    // Once more, outside the timing: the printer got exactly those bytes.
    received.keep(true);
    const std::uint64_t total = received.count() + expected.size();
    bool sent =
        VEK_ImprimeSAT(xml.c_str(), 'F') == 1 && received.waitFor(total, kDeliveryTimeoutMs);
    received.keep(false);
    std::string kept = received.takeKept();
    if (!sent || kept.size() != expected.size() ||
        std::memcmp(kept.data(), expected.data(), kept.size()) != 0)
        state.SkipWithError("the printer received other bytes than the receipt's");
}
BENCHMARK(BM_SaleReceipt)
    ->Name("receipt")
    ->Arg(100)
    ->Arg(500)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The receipt's command file through the virtual printer into its files
// (PNG, text, events), as "quilvane-vprinter render" does.
void BM_RenderReceipt(benchmark::State& state) {
    const std::string& xml = saleFile(static_cast<int>(state.range(0)));
    if (xml.empty() || receiptBytes(xml).empty())
        return state.SkipWithError("the receipt was not printed");
    const std::string commandFile = readFile(commandFilePath());
    if (commandFile.empty()) return state.SkipWithError("no command file");
    const std::string output = workDirectory() + "/render";
    std::filesystem::create_directories(output);

    double peak = 0;
    for (auto _ : state) {
        // The rise of the resident size over the render, its paper and PNG
        // included (where the kernel lets the peak be reset).
        const long before = residentBytes();
        const bool peakKnown = resetPeakResident();
        vprinter::VirtualPrinter printer;
        bool written = false;
        printer.setReceiptSink([&](const vprinter::Receipt& receipt) {
            written =
                !receipt.paper.bits.empty() && vprinter::writeReceipt(receipt, output, nullptr);
        });
        printer.receive(commandFile);
        printer.finish();
        if (!written) return state.SkipWithError("no receipt drawn");
        if (peakKnown) peak = std::max(peak, static_cast<double>(peakResidentBytes() - before));
    }
    state.counters["wire_bytes"] = static_cast<double>(commandFile.size());
    if (peak > 0) state.counters["peak_bytes"] = peak;
}
// 2,000 items: far longer than 4 m of paper, drawn whole.
BENCHMARK(BM_RenderReceipt)->Name("render")->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quilvane::bench
