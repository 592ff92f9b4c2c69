// SPDX-License-Identifier: LGPL-2.1-or-later
// The subcommands of the command-line host, one per exported function or
// family of functions.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

#include "session.h"

namespace quilvane::cli {

struct Command {
    CLI::App* subcommand;
    // Opens the port first (functions that talk to the printer or that the
    // library's port gate holds back).
    bool needsPort;
    // A library setting: it lasts for this run only and applies to the
    // subcommands after it.
    bool setting;
    // Calls the library; returns the exit status, 0 when the function did its
    // work, 1 (with a message on standard error) when it did not.
    std::function<int(Session&)> run;
};

// Adds every subcommand to app; their work goes to commands.
void addCommands(CLI::App& app, std::vector<Command>& commands);

}  // namespace quilvane::cli
