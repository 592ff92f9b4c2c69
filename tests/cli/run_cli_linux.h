// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs the command-line host as a child process, as a shell would.
#pragma once

#include <string>
#include <vector>

namespace quilvane::testing {

struct CliRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
    long maxResidentKiB = 0;  // the most memory the program held at once
};

// Runs program with arguments in directory, with the environment of the test
// less QUILVANE_PORT, plus the NAME=value entries of environment; standard
// input is the file input.
CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const std::vector<std::string>& environment = {},
                  const std::string& input = "/dev/null");

}  // namespace quilvane::testing
