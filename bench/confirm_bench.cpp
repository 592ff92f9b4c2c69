// SPDX-License-Identifier: LGPL-2.1-or-later
// The cost of proof of printing: a CF-e sale receipt on the virtual printer
// over loopback TCP until the printer has drawn and cut it, sent as the
// receipts always are and waited for by the benchmark, against the same
// receipt with ConfirmarImpressao=sim, where the library reads the status
// before it and waits for the printer's process ID response after it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "inputs.h"
#include "quilvane.h"
#include "session.h"
#include "virtual_tcp_printer.h"

namespace quilvane::bench {
namespace {

constexpr int kDrawTimeoutMs = 30000;
constexpr int kItems = 20;

VirtualTcpPrinter& confirmPrinter() {
    static VirtualTcpPrinter printer("127.13.2.");
    return printer;
}

const std::string& confirmSaleFile() {
    static std::string path = [] {
        std::string p = workDirectory() + "/bench-confirm-sale.xml";
        return writeFile(p, saleXml(kItems)) ? p : std::string();
    }();
    return path;
}

void BM_Receipt(benchmark::State& state, bool confirmed) {
    loadLibrary();
    VEK_DefineOpcao("Diagnosticos", "nenhum");
    VEK_DefineOpcao("EsperaResposta", "curta");
    VirtualTcpPrinter& target = confirmPrinter();
    const std::string& xml = confirmSaleFile();
    if (!target.transport || xml.empty() || VEK_IniciaPorta(target.address.c_str()) != 1)
        return state.SkipWithError("the virtual printer could not be opened");
    VEK_DefineOpcao("ConfirmarImpressao", confirmed ? "sim" : "nao");
    for (auto _ : state) {
        std::size_t drawn = target.printer.receiptCount() + 1;
        if (VEK_ImprimeSAT(xml.c_str(), 'F') != 1)
            return state.SkipWithError("the receipt was not printed");
        // Confirmed, it is drawn already; unconfirmed, the benchmark waits.
        if (!target.printer.waitForReceipts(drawn, kDrawTimeoutMs))
            return state.SkipWithError("the printer did not draw the receipt");
    }
    VEK_DefineOpcao("ConfirmarImpressao", "nao");
    VEK_FechaPorta();
}

}  // namespace

BENCHMARK_CAPTURE(BM_Receipt, unconfirmed, false)
    ->Name("confirm/unconfirmed")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Receipt, confirmed, true)
    ->Name("confirm/confirmed")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace quilvane::bench
