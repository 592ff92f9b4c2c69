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
#include "tcp_transport.h"
#include "virtual_printer.h"

namespace quilvane::bench {
namespace {

constexpr int kDrawTimeoutMs = 30000;
constexpr int kItems = 20;

struct ConfirmPrinter {
    ConfirmPrinter() {
        for (int host = 1; host < 250 && !transport; ++host) {
            std::string candidate = "127.13.2." + std::to_string(host);
            auto attempt = std::make_unique<vprinter::TcpTransport>(printer, candidate);
            if (attempt->listening()) {
                transport = std::move(attempt);
                address = candidate;
            }
        }
    }
    vprinter::VirtualPrinter printer;
    std::unique_ptr<vprinter::TcpTransport> transport;
    std::string address;
};

ConfirmPrinter& confirmPrinter() {
    static ConfirmPrinter printer;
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
    ConfirmPrinter& target = confirmPrinter();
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
