// SPDX-License-Identifier: LGPL-2.1-or-later
// Tagged text against the raw command function sending what the tags turn
// into, and the cost of the call log.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "inputs.h"
#include "quilvane.h"
#include "session.h"

namespace quilvane::bench {
namespace {

const std::string& tagged() {
    static const std::string text = taggedText(1000000);
    return text;
}

void BM_ImprimeTextoTag(benchmark::State& state) {
    AppendDevice& printer = useAppendDevice();
    printer.bytes.reserve(2 * tagged().size());
    for (auto _ : state) {
        printer.bytes.clear();
        if (VEK_ImprimeTextoTag(tagged().c_str()) != 1) return state.SkipWithError("not printed");
    }
}
BENCHMARK(BM_ImprimeTextoTag)->Name("tag/ImprimeTextoTag")->Unit(benchmark::kMillisecond);

void BM_ComandoTXOfTagBytes(benchmark::State& state) {
    AppendDevice& printer = useAppendDevice();
    printer.bytes.reserve(2 * tagged().size());
    VEK_ImprimeTextoTag(tagged().c_str());
    const std::vector<char> produced = printer.bytes;
    for (auto _ : state) {
        printer.bytes.clear();
        if (VEK_ComandoTX(produced.data(), static_cast<int>(produced.size())) != 1)
            return state.SkipWithError("not sent");
    }
}
BENCHMARK(BM_ComandoTXOfTagBytes)->Name("tag/ComandoTX")->Unit(benchmark::kMillisecond);

// The least the interpreter's design allows: one writeByte call, through
// the device interface, for every byte it sends.
void BM_WriteBytePerByte(benchmark::State& state) {
    AppendDevice& printer = useAppendDevice();
    printer.bytes.reserve(2 * tagged().size());
    VEK_ImprimeTextoTag(tagged().c_str());
    const std::vector<char> produced = printer.bytes;
    DeviceInterfaceCOM* device = &printer;
    for (auto _ : state) {
        printer.bytes.clear();
        benchmark::DoNotOptimize(device);
        for (char c : produced) device->writeByte(static_cast<unsigned char>(c));
    }
}
BENCHMARK(BM_WriteBytePerByte)->Name("tag/writeByte_floor")->Unit(benchmark::kMillisecond);

void imprimeTexto(benchmark::State& state, bool logging) {
    AppendDevice& printer = useAppendDevice();
    const std::string text(16, 'x');
    VEK_HabilitarLog(logging ? 1 : 0);
    for (auto _ : state) {
        printer.bytes.clear();
        benchmark::DoNotOptimize(VEK_ImprimeTexto(text.c_str()));
    }
    VEK_HabilitarLog(0);
}

void BM_ImprimeTextoLoggingOn(benchmark::State& state) {
    imprimeTexto(state, true);
}
BENCHMARK(BM_ImprimeTextoLoggingOn)->Name("log/on");
void BM_ImprimeTextoLoggingOff(benchmark::State& state) {
    imprimeTexto(state, false);
}
BENCHMARK(BM_ImprimeTextoLoggingOff)->Name("log/off");

}  // namespace
}  // namespace quilvane::bench
