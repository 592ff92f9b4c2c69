// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs every benchmark and prints, instead of bare times, each comparison
// with its ratio and whether it meets its goal. Pairs are measured in the
// same run, their repetitions interleaved; each time is the fastest
// repetition, the one least disturbed by the rest of the machine.
//
//   quilvane-bench [--benchmark_filter=...] [--benchmark_repetitions=N] ...
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "memory_rows.h"
#include "outcome.h"
#include "printers_bench.h"
#include "session.h"

namespace quilvane::bench {
namespace {

struct Sample {
    double seconds = 0;  // per iteration, the fastest repetition
    int repetitions = 0;
    std::map<std::string, double> counters;
    // Each counter's value in every repetition.
    std::map<std::string, std::vector<double>> counterRuns;
    std::string error;
};

// Collects the runs of every benchmark by name ("tcp/ComandoTX",
// "receipt/100").
class Collector : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Sample& sample = samples[name];
            if (run.error_occurred) {
                sample.error = run.error_message;
                continue;
            }
            double seconds = run.iterations > 0
                                 ? run.real_accumulated_time / static_cast<double>(run.iterations)
                                 : 0;
            if (sample.repetitions == 0 || seconds < sample.seconds) sample.seconds = seconds;
            ++sample.repetitions;
            for (const auto& [key, counter] : run.counters) {
                sample.counters[key] = counter.value;
                sample.counterRuns[key].push_back(counter.value);
            }
            if (::isatty(2)) std::fprintf(stderr, "\r\033[Kmeasured %s", name.c_str());
        }
    }
    std::map<std::string, Sample> samples;
};

enum class Shown { Percent, Times };

struct Row {
    std::string what;
    Shown shown;
    std::optional<double> limit;  // the ratio must stay below it; none: reported only
    std::function<Outcome()> measure;
    bool atLeast = false;  // the ratio must reach the limit instead
};

std::string thousands(double value) {
    std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

std::string formatted(double value, Shown shown) {
    char text[32];
    if (shown == Shown::Percent)
        std::snprintf(text, sizeof text, value < 0.1 ? "%.3f %%" : "%.2f %%", value * 100);
    else
        std::snprintf(text, sizeof text,
                      value < 2    ? "%.3fx"
                      : value < 10 ? "%.2fx"
                                   : "%.0fx",
                      value);
    return text;
}

// "below 1 %" for a share of the wire time, "within 1.2x" for a ratio.
std::string goalText(const Row& row) {
    if (!row.limit) return "none";
    char text[32];
    if (row.shown == Shown::Percent)
        std::snprintf(text, sizeof text, "< %g %%", *row.limit * 100);
    else
        std::snprintf(text, sizeof text, row.atLeast ? ">= %gx" : "<= %gx", *row.limit);
    return text;
}

bool meets(const Row& row, double ratio) {
    if (row.atLeast) return ratio >= *row.limit;
    return row.shown == Shown::Percent ? ratio < *row.limit : ratio <= *row.limit;
}

class Table {
  public:
    explicit Table(const std::map<std::string, Sample>& samples) : samples_(samples) {}

    // The sample of a benchmark, or the reason there is none.
    const Sample* sample(const std::string& name, std::string& problem) const {
        auto found = samples_.find(name);
        if (found == samples_.end()) {
            if (problem.empty()) problem = "not measured (" + name + ")";
            return nullptr;
        }
        if (!found->second.error.empty() || found->second.repetitions == 0) {
            if (problem.empty()) problem = name + ": " + found->second.error;
            return nullptr;
        }
        return &found->second;
    }

    Outcome versus(const std::string& measured, const std::string& reference,
                   const std::string& against) const {
        Outcome outcome;
        const Sample* a = sample(measured, outcome.problem);
        const Sample* b = sample(reference, outcome.problem);
        outcome.against = against;
        if (a && b && b->seconds > 0) outcome.ratio = a->seconds / b->seconds;
        return outcome;
    }

    // A ratio that the benchmark measured itself, pair by pair: the median
    // over the repetitions.
    Outcome measuredRatio(const std::string& name, const std::string& against) const {
        Outcome outcome;
        outcome.against = against;
        const Sample* a = sample(name, outcome.problem);
        if (!a) return outcome;
        auto runs = a->counterRuns.find("ratio");
        if (runs == a->counterRuns.end() || runs->second.empty()) {
            outcome.problem = name + ": no ratio";
            return outcome;
        }
        std::vector<double> values = runs->second;
        std::sort(values.begin(), values.end());
        std::size_t n = values.size();
        outcome.ratio = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        return outcome;
    }

    // The time of a job against the time its bytes take on a 115200 baud line.
    Outcome versusWire(const std::string& measured) const {
        Outcome outcome;
        const Sample* a = sample(measured, outcome.problem);
        outcome.against = "its wire time at 115200 baud";
        if (!a) return outcome;
        auto bytes = a->counters.find("wire_bytes");
        if (bytes == a->counters.end() || bytes->second <= 0) {
            outcome.problem = measured + ": no byte count";
            return outcome;
        }
        const double wire = bytes->second / kWireBytesPerSecond;
        char figures[96];
        std::snprintf(figures, sizeof figures, " (%s B, %.2f s)", thousands(bytes->second).c_str(),
                      wire);
        outcome.against += figures;
        outcome.ratio = a->seconds / wire;
        return outcome;
    }

    // A byte count the benchmark measured (its largest) against its
    // wire bytes.
    Outcome counterVersusBytes(const std::string& measured, const std::string& counter) const {
        Outcome outcome;
        const Sample* a = sample(measured, outcome.problem);
        outcome.against = "its command file";
        if (!a) return outcome;
        auto bytes = a->counters.find("wire_bytes");
        auto runs = a->counterRuns.find(counter);
        if (bytes == a->counters.end() || bytes->second <= 0 || runs == a->counterRuns.end()) {
            outcome.problem = measured + ": no " + counter;
            return outcome;
        }
        double largest = *std::max_element(runs->second.begin(), runs->second.end());
        char figures[96];
        std::snprintf(figures, sizeof figures, " (%s B; %s B resident at most)",
                      thousands(bytes->second).c_str(), thousands(largest).c_str());
        outcome.against += figures;
        outcome.ratio = largest / bytes->second;
        return outcome;
    }

  private:
    const std::map<std::string, Sample>& samples_;
};

std::string temporaryDirectory() {
    char pattern[] = "/tmp/quilvane-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "";
}

std::string ownDirectory() {
    char path[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::filesystem::path(std::string(path, static_cast<std::size_t>(n)))
                       .parent_path()
                       .string()
                 : ".";
}

}  // namespace
}  // namespace quilvane::bench

int main(int argc, char** argv) {
    using namespace quilvane::bench;

    // Defaults first, so that flags on the command line override them.
    std::vector<std::string> defaults = {"--benchmark_repetitions=5",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_min_time=0.2"};
    std::vector<char*> args = {argv[0]};
    for (std::string& flag : defaults) args.push_back(flag.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    // The library's files (receipt command file, QR image, log) and the
    // benchmark inputs go to a directory of the run's own, which is also the
    // current directory: no config.ini there switches logging on.
    const std::string work = temporaryDirectory();
    if (work.empty() || ::chdir(work.c_str()) != 0) {
        std::perror("temporary directory");
        return 1;
    }
    ::setenv("TEMP", work.c_str(), 1);
    setWorkDirectory(work);

    // The library reports to standard output (image sizes, receipt steps);
    // the table goes to the real standard output, the rest to /dev/null.
    std::fflush(stdout);
    std::FILE* out = ::fdopen(::dup(1), "w");
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::close(devnull);

    std::fprintf(stderr, "measuring (about a minute)...\n");
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (::isatty(2)) std::fprintf(stderr, "\r\033[K");
    // The memory rows run in hosts of their own, unless a filter leaves
    // them out ("memory" matches them).
    const std::string filter = benchmark::GetBenchmarkFilter();
    bool memoryRows = filter.empty() || filter == "." || filter == "all";
    try {
        memoryRows = memoryRows || std::regex_search("memory", std::regex(filter));
    } catch (const std::regex_error&) {
    }
    MemoryFigures memory;
    if (memoryRows) memory = measureMemory(ownDirectory() + "/quilvane-bench-host", work);

    Table table(collector.samples);
    std::vector<Row> rows = {
        {"100-item CF-e sale receipt: XML, command file, QR code, loopback printer", Shown::Percent,
         0.01, [&] { return table.versusWire("receipt/100"); }},
        {"500-item CF-e sale receipt, the same", Shown::Percent, 0.01,
         [&] { return table.versusWire("receipt/500"); }},
        {"receipt cost per item, 500 items against 100", Shown::Times, 1.10,
         [&] {
             Outcome o = table.versus("receipt/500", "receipt/100",
                                      "five times the 100-item receipt (linear growth)");
             if (o.ratio) *o.ratio /= 5;
             return o;
         }},
        {"VEK_ComandoTX of 16 MiB over loopback TCP, every byte arriving", Shown::Times, 1.20,
         [&] {
             return table.measuredRatio("tcp/ComandoTX_vs_plain",
                                        "a plain send loop on the same socket, in turns");
         }},
        {"VEK_ImprimeBitmap of a 576x4000 PNG to a recording device", Shown::Times, 1.50,
         [&] {
             return table.versus("bitmap/ImprimeBitmap", "bitmap/stb_decode",
                                 "stb_image's decode of the same file alone");
         }},
        {"VEK_ImprimeTextoTag of 1 MB of tagged text to a recording device", Shown::Times, 3.0,
         [&] {
             return table.versus("tag/ImprimeTextoTag", "tag/ComandoTX",
                                 "VEK_ComandoTX of the bytes it produces");
         }},
        {"one writeByte call per byte of that output: the interpreter's floor", Shown::Times,
         std::nullopt,
         [&] {
             return table.versus("tag/writeByte_floor", "tag/ComandoTX",
                                 "VEK_ComandoTX of the same bytes");
         }},
        {"virtual printer rendering the 100-item receipt to PNG", Shown::Percent, 0.10,
         [&] { return table.versusWire("render/100"); }},
        {"virtual printer rendering the 2,000-item receipt (far beyond 4 m of paper) to PNG",
         Shown::Percent, 0.10, [&] { return table.versusWire("render/2000"); }},
        {"peak resident growth of that render", Shown::Times, std::nullopt,
         [&] { return table.counterVersusBytes("render/2000", "peak_bytes"); }},
        {"64 KiB to a pseudo-terminal, one write per byte", Shown::Times, std::nullopt,
         [&] {
             return table.versus("serial/per_byte", "serial/bulk",
                                 "one bulk write of the same bytes");
         }},
        {"VEK_ImprimeTexto of 16 bytes with the call log on", Shown::Times, std::nullopt,
         [&] { return table.versus("log/on", "log/off", "the same with the call log off"); }},
        {"VEK_Le_Status over loopback TCP, EsperaResposta=curta", Shown::Percent, 0.0066,
         [&] {
             return table.versus("reply/status_tcp_short", "reply/status_tcp_fixed",
                                 "the fixed waits (750 ms)");
         }},
        {"the same", Shown::Times, 10.0,
         [&] {
             return table.versus("reply/status_tcp_short", "reply/round_trip_tcp",
                                 "one round trip of a status request on loopback TCP");
         }},
        {"VEK_IniciaPorta over loopback TCP, EsperaResposta=curta", Shown::Percent, 0.011,
         [&] {
             return table.versus("reply/open_tcp_short", "reply/open_tcp_fixed",
                                 "the fixed waits (900 ms)");
         }},
        {"the same", Shown::Times, 20.0,
         [&] {
             return table.versus("reply/open_tcp_short", "reply/round_trip_tcp",
                                 "one round trip of a status request on loopback TCP");
         }},
        {"VEK_Le_Status over a pseudo-terminal, EsperaResposta=curta", Shown::Percent, 0.0066,
         [&] {
             return table.versus("reply/status_pty_short", "reply/status_pty_fixed",
                                 "the fixed waits (750 ms)");
         }},
        {"the same", Shown::Times, 10.0,
         [&] {
             return table.versus("reply/status_pty_short", "reply/round_trip_pty",
                                 "one round trip of a status request on the terminal");
         }},
        {"VEK_IniciaPorta over a pseudo-terminal, EsperaResposta=curta", Shown::Percent, 0.011,
         [&] {
             return table.versus("reply/open_pty_short", "reply/open_pty_fixed",
                                 "the fixed waits (900 ms)");
         }},
        {"the same", Shown::Times, 20.0,
         [&] {
             return table.versus("reply/open_pty_short", "reply/round_trip_pty",
                                 "one round trip of a status request on the terminal");
         }},
        {"20-item CF-e sale receipt on the virtual printer over loopback TCP, confirmed "
         "(ConfirmarImpressao=sim)",
         Shown::Times, std::nullopt,
         [&] {
             return table.versus("confirm/confirmed", "confirm/unconfirmed",
                                 "the same receipt unconfirmed, until the printer has drawn it");
         }},
        {"8 printers from 8 threads: aggregate jobs a second (text, a barcode, a CF-e receipt, "
         "a cut)",
         Shown::Times, 6.0,
         [&] {
             const std::string many = "printers/" + std::to_string(kBenchPrinters);
             Outcome o = table.versus("printers/1", many,
                                      "1 printer from 1 thread (" +
                                          std::to_string(std::thread::hardware_concurrency()) +
                                          " cores here)");
             // Seconds of one thread's jobs over seconds of all threads' jobs.
             if (o.ratio) *o.ratio *= kBenchPrinters;
             return o;
         },
         true},
        {"peak resident growth of the 500-item receipt job", Shown::Times, std::nullopt,
         [&] { return memory.receiptPeak; }},
        {"peak resident growth of VEK_ImprimeBitmap of the largest accepted image, a "
         "5000x4000 PNG",
         Shown::Times, 4.0, [&] { return memory.bitmapPeak; }},
        {"resident size after 10,000 calls of the VEK_ functions", Shown::Times, kFlatResidentRatio,
         [&] { return memory.vekCalls; }},
        {"resident size after 10,000 calls of the ZAL_ functions", Shown::Times, kFlatResidentRatio,
         [&] { return memory.zalCalls; }},
    };

    // Two lines a row: the ratio, goal and result with what was measured,
    // then what it was compared with.
    std::fprintf(out, "\n%-10s %-10s %-8s %s\n", "ratio", "goal", "result",
                 "what, and compared with");
    std::fprintf(out, "%s\n", std::string(110, '-').c_str());
    int goals = 0, met = 0, unmeasured = 0, failures = 0;
    for (const auto& [name, sample] : collector.samples) failures += sample.error.empty() ? 0 : 1;
    for (const Row& row : rows) {
        Outcome outcome = row.measure();
        std::string ratio = outcome.ratio ? formatted(*outcome.ratio, row.shown) : "-";
        std::string result;
        if (!outcome.ratio) {
            result = "-";
            ++unmeasured;
        } else if (!row.limit) {
            result = "reported";
        } else {
            ++goals;
            bool ok = meets(row, *outcome.ratio);
            met += ok ? 1 : 0;
            result = ok ? "met" : "MISSED";
        }
        std::fprintf(out, "%-10s %-10s %-8s %s\n", ratio.c_str(), goalText(row).c_str(),
                     result.c_str(), row.what.c_str());
        std::fprintf(out, "%-30s vs %s\n", "", outcome.against.c_str());
        if (!outcome.ratio)
            std::fprintf(out, "%-30s %s\n", "",
                         outcome.problem.empty() ? "not measured" : outcome.problem.c_str());
    }
    int repetitions = 0;
    for (const auto& [name, sample] : collector.samples)
        repetitions = std::max(repetitions, sample.repetitions);
    std::fprintf(out,
                 "\n%d of %d goals met%s. Each time is the fastest of %d interleaved "
                 "repetitions;\nthe TCP row is the median ratio of transfers made in turns.\n",
                 met, goals, unmeasured ? ", some rows not measured" : "", repetitions);
    std::fflush(out);
    std::filesystem::remove_all(work);
    // Missed goals are the table's news; a measurement that went wrong (bytes
    // lost, a host that failed) is the run's failure.
    if (memoryRows)
        for (const Outcome* o :
             {&memory.receiptPeak, &memory.bitmapPeak, &memory.vekCalls, &memory.zalCalls})
            failures += o->problem.empty() ? 0 : 1;
    return failures ? 1 : 0;
}
