// SPDX-License-Identifier: LGPL-2.1-or-later
// What a chain reads and checks before anything goes to the printer: texts
// from standard input and files, each bounded and taken whole first, so
// that a part that cannot be sent leaves nothing half printed.
#pragma once

#include <cstddef>
#include <string>

namespace quilvane::cli {

// The most that standard input or a file given to raw or tag may hold: far
// more than any receipt, and a bound on what a source that never ends could
// make the host read.
constexpr std::size_t kMaxInputBytes = 64u * 1024u * 1024u;

// A whole file as bytes; false, with the reason in why, when it cannot be
// read or holds more than kMaxInputBytes.
bool readFile(const std::string& path, std::string& content, std::string& why);

// Whether a file opens for reading; the reason in why when it does not.
bool canRead(const std::string& path, std::string& why);

// All of standard input, at most kMaxInputBytes; false, with the reason in
// why, when it cannot be read or holds more.
bool readInput(std::string& content, std::string& why);

// Why text cannot go out as a text: the library takes texts zero-terminated,
// so a zero byte would end it there, silently. Empty when it can; source
// names where the text came from ("standard input", a file).
std::string zeroByteProblem(const std::string& text, const std::string& source);

// What the checks of one chain share: the warning, given once, that texts
// with non-ASCII characters go out unconverted because the locale names no
// encoding the library converts from.
class TextChecks {
  public:
    // unconverted: no --encoding was given and the locale's character set,
    // named by charset, is neither UTF-8 nor CP1252.
    TextChecks(bool unconverted, std::string charset);

    // A text as it will be sent (text, format, tag).
    void text(const std::string& text);

  private:
    bool unconverted_;
    bool warned_ = false;
    std::string charset_;
};

}  // namespace quilvane::cli
