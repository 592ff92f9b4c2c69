// SPDX-License-Identifier: LGPL-2.1-or-later
// The subcommands of the command-line host, one per exported function or
// family of functions.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "inputs.h"
#include "session.h"

namespace quilvane::cli {

struct Command {
    std::string name;
    // Opens the port first (functions that talk to the printer or that the
    // library's port gate holds back).
    bool needsPort;
    // A library setting: it lasts for this run only and applies to the
    // subcommands after it.
    bool setting;
    // What can be checked before anything is sent: the data, the files, the
    // texts of standard input, which it reads. Returns 0, or the exit status
    // 1 after a message on standard error. May be empty.
    std::function<int(TextChecks&)> check;
    // Calls the library; returns the exit status, 0 when the function did its
    // work, 1 (with a message on standard error) when it did not.
    std::function<int(Session&)> run;
    // Whether the part draws its receipt to a PNG file (--png) instead of
    // printing it: then it needs no port, and opens one of its own. May be
    // empty: the part never draws.
    std::function<bool()> draws;
    bool talksToPrinter() const { return needsPort && !(draws && draws()); }
};

// Adds the subcommand named only to app, or every subcommand when only is
// empty; their work goes to commands.
void addCommands(CLI::App& app, std::vector<Command>& commands, const std::string& only = "");

}  // namespace quilvane::cli
