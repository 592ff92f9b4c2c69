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

// Runs program with arguments; standard input is the file input, or the
// test's own when it is empty.
CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input = "");

}  // namespace quilvane::testing
