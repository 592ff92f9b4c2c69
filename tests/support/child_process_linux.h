// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs a program as a child process, as a shell would, and reads what it
// writes on its standard output and error.
#pragma once

#include <string>
#include <vector>

namespace quilvane::testing {

struct ChildOptions {
    std::string directory;                 // where it runs; empty for the test's own
    std::vector<std::string> environment;  // NAME=value entries replacing or adding to the test's
    std::vector<std::string> unset;        // names of the test's variables it does not get
    std::string input = "/dev/null";       // its standard input
    int timeoutMs = 0;                     // past it the child is killed; 0 for no limit
};

struct ChildRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    bool timedOut = false;
    std::string out;
    std::string err;
    long maxResidentKiB = 0;  // the most memory the program held at once
};

// Runs arguments[0] (a path) with the rest as its arguments, to its end.
// The child runs in a process group of its own, so that a time-out ends what
// it started too.
ChildRun runChild(const std::vector<std::string>& arguments, const ChildOptions& options = {});

}  // namespace quilvane::testing
