// The cost the call frame adds to a printing call, with logging off and on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "device/device_interface.h"
#include "frame/library_state.h"
#include "quilvane.h"

namespace {

// Takes every write and does nothing with it.
class NullDevice : public quilvane::DeviceInterfaceCOM {};

void openNullPrinter() {
    quilvane::libraryLoad();
    quilvane::libraryState().currentDevice = std::make_unique<NullDevice>();
    quilvane::libraryState().portClosed = 0;
}

void BM_ImprimeTextoLoggingOff(benchmark::State& state) {
    openNullPrinter();
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(VEK_ImprimeTexto(text.c_str()));
    quilvane::libraryUnload();
}
BENCHMARK(BM_ImprimeTextoLoggingOff)->Arg(16)->Arg(4096);

void BM_ImprimeTextoLoggingOn(benchmark::State& state) {
    auto directory = std::filesystem::temp_directory_path() / "quilvane-bench";
    std::filesystem::create_directories(directory);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    openNullPrinter();
    VEK_HabilitarLog(1);
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(VEK_ImprimeTexto(text.c_str()));
    quilvane::libraryUnload();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_ImprimeTextoLoggingOn)->Arg(16)->Arg(4096);

}  // namespace
