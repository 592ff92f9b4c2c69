// SPDX-License-Identifier: LGPL-2.1-or-later
// What happened at the printer, in order: commands, drawer pulses, cuts,
// status requests, refused or unknown bytes. Each event is one JSON object.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quilvane::vprinter {

struct Event {
    std::string type;  // "command", "text", "drawer", "cut", "status", "unknown", ...
    std::vector<std::pair<std::string, std::string>> fields;

    Event(std::string t, std::vector<std::pair<std::string, std::string>> f = {})
        : type(std::move(t)), fields(std::move(f)) {}
    // The value of a field, empty when there is none.
    std::string field(const std::string& key) const;
    // {"type":"...","key":"value",...} on one line.
    std::string json() const;
};

// A text as a JSON string literal, quotes included; bytes of invalid UTF-8
// come out as U+FFFD.
std::string jsonString(const std::string& text);

}  // namespace quilvane::vprinter
