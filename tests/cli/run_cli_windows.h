// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs the command-line host as a child process (Windows).
#pragma once

#include <string>
#include <vector>

namespace quilvane::testing {

struct CliRun {
    int status = -1;  // the exit code; -1 when the program could not be run
    std::string out;
    std::string err;
};

CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace quilvane::testing
