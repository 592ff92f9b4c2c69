// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/text_utilities.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace quilvane {
namespace {

bool continuesSequence(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string TUtilitariosStrings::padLabelValue(const std::string& label, const std::string& value,
                                               int width) const {
    std::size_t used = printedWidth(label) + printedWidth(value);
    std::size_t blanks = width > 0 && used < static_cast<std::size_t>(width)
                             ? static_cast<std::size_t>(width) - used
                             : 0;
    return cutText(label + std::string(blanks, ' ') + value, kPaddedCapacity);
}

std::string TUtilitariosStrings::applyMask(const std::string& digits,
                                           const std::string& mask) const {
    std::string out;
    std::size_t next = 0;
    for (char m : mask) {
        if (next >= digits.size() || out.size() >= kMaskedCapacity) break;
        out += m == '#' ? digits[next++] : m;
    }
    return out;
}

std::string TUtilitariosStrings::formatMoney(float amount) const {
    std::string text = formatFixedComma(amount, 2);
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text.substr(0, kMoneyCapacity);
}

double parseDecimal(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // from_chars takes no sign of its own here: a second sign is no number.
    if (p == end || *p == '+' || *p == '-') return 0.0;
    double value = 0.0;
    std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        // As strtod: HUGE_VAL for a magnitude too large, 0 for one too small.
        const char* exponent = static_cast<const char*>(std::memchr(p, 'e', result.ptr - p));
        if (!exponent) exponent = static_cast<const char*>(std::memchr(p, 'E', result.ptr - p));
        bool tiny = exponent && exponent + 1 < result.ptr && exponent[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

int parseInteger(const char* text) {
    if (!text) return 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

std::string formatFixedComma(double value, int decimals) {
    char text[400];
    std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, result.ec == std::errc() ? result.ptr : text);
    for (char& c : out) {
        if (c == '.') c = ',';
    }
    return out;
}

std::size_t printedWidth(const std::string& text) {
    std::size_t width = 0;
    for (char c : text) width += continuesSequence(static_cast<unsigned char>(c)) ? 0 : 1;
    return width;
}

std::string blankControlBytes(std::string text) {
    for (char& c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F) c = ' ';
    }
    return text;
}

std::string cutText(const std::string& text, std::size_t capacity) {
    if (text.size() <= capacity) return text;
    std::size_t end = capacity;
    while (end > 0 && continuesSequence(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

std::string::size_type pieceEnd(const std::string& text, std::string::size_type from,
                                std::size_t width) {
    std::string::size_type at = from;
    std::size_t counted = 0;
    while (at < text.size()) {
        if (!continuesSequence(static_cast<unsigned char>(text[at]))) {
            if (counted == width) break;
            ++counted;
        }
        ++at;
    }
    return at;
}

}  // namespace quilvane
