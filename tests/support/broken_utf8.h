// SPDX-License-Identifier: LGPL-2.1-or-later
// Broken UTF-8 and what code page 850 prints for it: one "?" for each
// maximal part of a broken sequence (the longest start of a well-formed
// sequence, or else a single byte). The host text and the receipts decode
// with the same converter, and both are held to this table.
#pragma once

#include <string>
#include <vector>

namespace quilvane::testing {

struct BrokenUtf8Case {
    const char* name;
    std::string text;
    std::string printed;             // on code page 850
    std::vector<std::string> parts;  // what each "?" stands for, in order
    bool whole = false;              // the one part is a whole character 850 lacks
};

inline const std::vector<BrokenUtf8Case>& brokenUtf8Cases() {
    static const std::vector<BrokenUtf8Case> cases = {
        {"ThreeByteCutBeforeAscii", "\xE2\x82\x41", "?A", {"\xE2\x82"}},
        {"Surrogate", "\xED\xA0\x80", "???", {"\xED", "\xA0", "\x80"}},
        // U+D7FF, the last character before the surrogates.
        {"LastBeforeTheSurrogates", "\xED\x9F\xBF", "?", {"\xED\x9F\xBF"}, true},
        {"FourByteCutAtTheEnd", "a\xF0\x9F\x98", "a?", {"\xF0\x9F\x98"}},
        {"FourByteCutBeforeAscii", "\xF0\x9F\x41", "?A", {"\xF0\x9F"}},
        {"FourByteCutByALetter", "\xF0\x9F\x98\xC3\xA9", "?\x82", {"\xF0\x9F\x98"}},
        {"OverlongThreeByte", "\xE0\x9F\x80", "???", {"\xE0", "\x9F", "\x80"}},
        {"OverlongFourByte", "\xF0\x80\x80\x80", "????", {"\xF0", "\x80", "\x80", "\x80"}},
        {"AboveUnicode", "\xF4\x90\x80\x80", "????", {"\xF4", "\x90", "\x80", "\x80"}},
        {"ByteNeverUsed", "\xF5\x80", "??", {"\xF5", "\x80"}},
        {"TwoStrayContinuations", "\x80\xBF", "??", {"\x80", "\xBF"}},
        {"ContinuationAfterALetter", "\xC3\xA9\xA9", "\x82?", {"\xA9"}},
        {"CutThenWhole", "\xE2\x82\xC3\xA7", "?\x87", {"\xE2\x82"}},
    };
    return cases;
}

}  // namespace quilvane::testing
