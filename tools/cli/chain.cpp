// SPDX-License-Identifier: LGPL-2.1-or-later
#include "chain.h"

namespace quilvane::cli {
namespace {

// A word as the parser classes it: a long option ("--font", "--font=B"), a
// short one ("-n"), or a plain word. "-5" is a plain word, a negative number,
// as no option is named by a digit.
struct Word {
    enum Kind { Long, Short, Plain } kind = Plain;
    std::string name;       // "--font", "-n"
    bool hasValue = false;  // "--font=B", "-fB"
};

Word classify(const std::string& text) {
    Word word;
    std::string name;
    std::string rest;
    if (CLI::detail::split_long(text, name, rest)) {
        word.kind = Word::Long;
        word.name = "--" + name;
        word.hasValue = text.find('=') != std::string::npos;
    } else if (CLI::detail::split_short(text, name, rest) && !(name[0] >= '0' && name[0] <= '9')) {
        word.kind = Word::Short;
        word.name = "-" + name;
        word.hasValue = !rest.empty();
    }
    return word;
}

void learnOptions(const CLI::App& app, std::unordered_map<std::string, bool>& options) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        bool takesValue = option->get_items_expected_max() > 0;
        for (const std::string& name : option->get_lnames()) options["--" + name] = takesValue;
        for (const std::string& name : option->get_snames()) options["-" + name] = takesValue;
    }
}

}  // namespace

ChainSplitter::ChainSplitter(const CLI::App& app) {
    learnOptions(app, global_);
    if (const CLI::Option* help = app.get_help_ptr()) {
        for (const std::string& name : help->get_lnames()) help_["--" + name] = false;
        for (const std::string& name : help->get_snames()) help_["-" + name] = false;
    }
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        Subcommand& learnt = subcommands_[sub->get_name()];
        learnOptions(*sub, learnt.options);
        for (const CLI::Option* option : sub->get_options())
            if (option->get_positional())
                learnt.positionals.push_back(
                    {static_cast<std::size_t>(option->get_items_expected_max()),
                     option->get_required()});
    }
}

std::size_t ChainSplitter::optionWords(const Options& options, const Options* fallback,
                                       const std::vector<std::string>& words, std::size_t at) {
    Word word = classify(words[at]);
    if (word.kind == Word::Plain) return 0;
    auto found = options.find(word.name);
    if (found == options.end()) {
        if (!fallback) return 0;
        found = fallback->find(word.name);
        if (found == fallback->end()) return 0;
    }
    // A missing value is the parser's to report.
    std::size_t taken = found->second && !word.hasValue ? 2 : 1;
    return std::min(taken, words.size() - at);
}

ChainSplitter::Extent ChainSplitter::part(const std::vector<std::string>& words,
                                          std::size_t begin) const {
    Extent part{begin, ""};
    bool help = false;
    const Subcommand* sub = nullptr;
    std::vector<std::size_t> filled;
    bool positionalOnly = false;
    std::size_t at = begin;
    while (at < words.size()) {
        const std::string& word = words[at];
        if (!sub) {
            auto found = subcommands_.find(word);
            if (found != subcommands_.end()) {
                sub = &found->second;
                filled.assign(sub->positionals.size(), 0);
                if (!help) part.subcommand = found->first;
                ++at;
                continue;
            }
            std::size_t taken = optionWords(global_, nullptr, words, at);
            if (taken == 0) {
                part.end = at + 1;
                return part;
            }
            help = help || optionWords(help_, nullptr, words, at) > 0;
            at += taken;
            continue;
        }
        std::size_t slot = 0;
        while (slot < filled.size() && filled[slot] >= sub->positionals[slot].most) ++slot;
        bool room = slot < filled.size();
        if (!positionalOnly) {
            // "--": the words after it are positionals; with none left to
            // fill it ends the subcommand, as the parser has it.
            if (word == "--") {
                if (!room) {
                    part.end = at + 1;
                    return part;
                }
                positionalOnly = true;
                ++at;
                continue;
            }
            std::size_t taken = optionWords(sub->options, &global_, words, at);
            if (taken > 0) {
                at += taken;
                continue;
            }
            // An option the part does not know starts the next part, which
            // refuses it.
            if (classify(word).kind != Word::Plain) break;
        }
        if (!room) break;
        // A positional the subcommand may go without (tag's TEXT, raw's
        // bytes) leaves a subcommand's name to the next part; one it needs
        // takes any word ("text cut" prints "cut").
        if (!positionalOnly && !sub->positionals[slot].required && subcommands_.count(word) != 0)
            break;
        ++filled[slot];
        ++at;
    }
    part.end = at;
    return part;
}

}  // namespace quilvane::cli
