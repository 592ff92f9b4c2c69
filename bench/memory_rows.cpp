// SPDX-License-Identifier: LGPL-2.1-or-later
#include "memory_rows.h"

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "inputs.h"

namespace quilvane::bench {
namespace {

// A host that has not ended by then is stopped (coreutils timeout), and its
// row fails instead of holding the table.
constexpr int kHostSeconds = 120;
constexpr int kTimedOut = 124;  // timeout's exit status when it stopped the host

// Runs the host with its arguments and reads its "key=value ..." line.
std::map<std::string, long> runHost(const std::string& host, const std::string& arguments,
                                    std::string& problem) {
    std::map<std::string, long> values;
    std::string command =
        "timeout --kill-after=5 " + std::to_string(kHostSeconds) + " '" + host + "' " + arguments;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        problem = "host not started";
        return values;
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = ::pclose(pipe);
    std::istringstream words(output);
    std::string word;
    while (words >> word) {
        std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            values[word.substr(0, equals)] = std::stol(word.substr(equals + 1));
    }
    if (status != 0 && problem.empty() && WIFEXITED(status) && WEXITSTATUS(status) == kTimedOut)
        problem =
            "host " + arguments + " did not end within " + std::to_string(kHostSeconds) + " s";
    else if (status != 0 && problem.empty())
        problem = "host " + arguments + " failed" + (output.empty() ? "" : ": " + output);
    return values;
}

std::string kib(long bytes) {
    std::ostringstream text;
    text << (bytes + 512) / 1024 << " KiB";
    return text.str();
}

Outcome callsOutcome(const std::string& host, const char* family) {
    Outcome outcome;
    auto values = runHost(host, std::string("calls ") + family, outcome.problem);
    outcome.against = "before them";
    if (!outcome.problem.empty()) return outcome;
    long before = values["before"], after = values["after"];
    if (before <= 0 || values["calls"] != 10000) {
        outcome.problem = "no figures from the host";
        return outcome;
    }
    outcome.against += " (" + kib(before) + " -> " + kib(after) + ")";
    if (values["failed"] > 0)
        outcome.against += "; " + std::to_string(values["failed"]) + " calls did not print";
    outcome.ratio = static_cast<double>(after) / static_cast<double>(before);
    return outcome;
}

}  // namespace

MemoryFigures measureMemory(const std::string& host, const std::string& work) {
    MemoryFigures figures;
    // The host's inputs are written here, so that making them costs the
    // host nothing.
    const std::string sale1 = work + "/host-sale-1.xml", sale3 = work + "/host-sale-3.xml",
                      sale500 = work + "/host-sale-500.xml", cancel = work + "/host-cancel.xml",
                      logo = work + "/host-logo.png", largest = work + "/host-largest.png";
    if (!writeFile(sale1, saleXml(1)) || !writeFile(sale3, saleXml(3)) ||
        !writeFile(sale500, saleXml(500)) || !writeFile(cancel, cancellationXml()) ||
        !writePng(logo, 200, 80) || !writePng(largest, kLargestImageWidth, kLargestImageHeight)) {
        figures.receiptPeak.problem = figures.bitmapPeak.problem = figures.vekCalls.problem =
            figures.zalCalls.problem = "host inputs not written";
        return figures;
    }

    Outcome& receipt = figures.receiptPeak;
    auto values = runHost(host, "receipt", receipt.problem);
    receipt.against = "its command file";
    if (receipt.problem.empty()) {
        long before = values["before"], peak = values["peak"], file = values["file"];
        if (file <= 0 || peak <= 0) {
            receipt.problem = "no figures from the host";
        } else {
            long growth = peak > before ? peak - before : 0;
            receipt.against += " (" + kib(file) + "; the job's peak " + kib(growth) + " above " +
                               kib(before) + ")";
            receipt.ratio = static_cast<double>(growth) / static_cast<double>(file);
        }
    }
    Outcome& bitmap = figures.bitmapPeak;
    values = runHost(host, "bitmap", bitmap.problem);
    // What the decoder must hold whatever it does: the image's RGB pixels.
    const long decoded = 3L * kLargestImageWidth * kLargestImageHeight;
    bitmap.against = "its decoded RGB pixels";
    if (bitmap.problem.empty()) {
        long before = values["before"], peak = values["peak"];
        if (peak <= 0) {
            bitmap.problem = "no figures from the host";
        } else {
            long growth = peak > before ? peak - before : 0;
            bitmap.against += " (" + kib(decoded) + "; the call's peak " + kib(growth) + " above " +
                              kib(before) + ")";
            bitmap.ratio = static_cast<double>(growth) / static_cast<double>(decoded);
        }
    }
    figures.vekCalls = callsOutcome(host, "VEK");
    figures.zalCalls = callsOutcome(host, "ZAL");
    return figures;
}

}  // namespace quilvane::bench
