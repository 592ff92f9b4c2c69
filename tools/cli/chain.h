// SPDX-License-Identifier: LGPL-2.1-or-later
// Where each part of a chained command line ends. A part is the global
// options before a subcommand, the subcommand, and the words it takes: its
// options and their values, the global options, and its positionals. The
// part ends at the first word it cannot take, so that each part is found
// by looking at its own words only and a chain of any length is split in
// one pass; each part is then parsed by a parser of its own.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace quilvane::cli {

class ChainSplitter {
  public:
    // Learns the global options and the subcommands of app, a parser as the
    // host builds it for each part.
    explicit ChainSplitter(const CLI::App& app);

    struct Extent {
        std::size_t end;  // the index after its last word
        // Its subcommand, which is all its parser needs to know; empty when
        // it has none, or asks for the help of the whole program first.
        std::string subcommand;
    };

    // The part that starts at words[begin]; it ends after begin whenever a
    // word is left. A word that is neither a subcommand nor a global option
    // where a part starts ends a part of its own, which the parser refuses.
    Extent part(const std::vector<std::string>& words, std::size_t begin) const;

  private:
    // Options by their written names ("--font", "-n"): whether a value follows.
    using Options = std::unordered_map<std::string, bool>;
    struct Positional {
        std::size_t most;  // words it takes
        bool required;
    };
    struct Subcommand {
        Options options;
        std::vector<Positional> positionals;
    };

    // How many words the option at words[at] takes with its value: 0 when
    // it is none of options (nor of fallback, if given).
    static std::size_t optionWords(const Options& options, const Options* fallback,
                                   const std::vector<std::string>& words, std::size_t at);

    Options global_;
    Options help_;  // the global options that ask for the help
    std::unordered_map<std::string, Subcommand> subcommands_;
};

}  // namespace quilvane::cli
