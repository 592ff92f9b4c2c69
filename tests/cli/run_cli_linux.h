// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs the command-line host as a child process, as a shell would.
#pragma once

#include <string>
#include <vector>

#include "child_process_linux.h"

namespace quilvane::testing {

using CliRun = ChildRun;

// Runs program with arguments in directory, with the environment of the test
// less QUILVANE_PORT, plus the NAME=value entries of environment; standard
// input is the file input.
inline CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::string>& environment = {},
                         const std::string& input = "/dev/null") {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.directory = directory;
    options.environment = environment;
    options.unset = {"QUILVANE_PORT"};
    options.input = input;
    return runChild(words, options);
}

}  // namespace quilvane::testing
