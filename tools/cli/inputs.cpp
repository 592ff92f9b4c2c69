// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inputs.h"

#include <fstream>
#include <iostream>
#include <utility>

#include "output.h"

namespace quilvane::cli {
namespace {

std::string tooLarge(const std::string& source) {
    return source + " holds more than " + std::to_string(kMaxInputBytes / (1024 * 1024)) +
           " MiB, more than is sent in one call";
}

}  // namespace

bool readFile(const std::string& path, std::string& content, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    std::string read;
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        if (read.size() + static_cast<std::size_t>(in.gcount()) > kMaxInputBytes) {
            why = tooLarge(path);
            return false;
        }
        read.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        why = "cannot read " + path;
        return false;
    }
    content = std::move(read);
    return true;
}

bool canRead(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (in) return true;
    why = "cannot read " + path;
    return false;
}

bool readInput(std::string& content, std::string& why) {
    std::string read;
    // One byte past the bound tells a full input from a larger one.
    if (!readStandardInput(read, kMaxInputBytes + 1)) {
        why = "cannot read standard input";
        return false;
    }
    if (read.size() > kMaxInputBytes) {
        why = tooLarge("standard input");
        return false;
    }
    content = std::move(read);
    return true;
}

std::string zeroByteProblem(const std::string& text, const std::string& source) {
    std::size_t zero = text.find('\0');
    if (zero == std::string::npos) return "";
    return source + " holds a zero byte (at byte " + std::to_string(zero + 1) +
           "), which would end the text there: a text cannot carry one; send binary bytes with "
           "raw --file FILE";
}

TextChecks::TextChecks(bool unconverted, std::string charset)
    : unconverted_(unconverted), charset_(std::move(charset)) {}

void TextChecks::text(const std::string& text) {
    if (!unconverted_ || warned_) return;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) continue;
        warned_ = true;
        std::cerr << "quilvane: warning: a text holds non-ASCII characters and goes to the "
                     "printer unconverted, as the locale's character set ("
                  << charset_
                  << ") is neither UTF-8 nor CP1252; give the text's encoding with --encoding "
                     "utf-8 or --encoding cp1252 (or run in a UTF-8 locale, such as "
                     "LC_ALL=C.UTF-8), or --encoding none to send texts unchanged"
                  << std::endl;
        return;
    }
}

}  // namespace quilvane::cli
