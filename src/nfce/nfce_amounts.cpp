// SPDX-License-Identifier: LGPL-2.1-or-later
#include "nfce/nfce_amounts.h"

#include <cstddef>

namespace quilvane {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The integer digits without leading zeros and the decimals of text; false
// when text is not digits with at most one point followed by digits.
bool splitAmount(const std::string& text, const AmountForm& form, std::string& whole,
                 std::string& fraction) {
    std::size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (whole.empty() || (point != std::string::npos && fraction.empty())) return false;
    for (char c : whole) {
        if (!isDigit(c)) return false;
    }
    for (char c : fraction) {
        if (!isDigit(c)) return false;
    }
    std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
    return whole.size() <= static_cast<std::size_t>(form.integerDigits) &&
           fraction.size() <= static_cast<std::size_t>(form.decimals);
}

}  // namespace

bool isAmount(const std::string& text, const AmountForm& form) {
    std::string whole, fraction;
    return text.empty() || splitAmount(text, form, whole, fraction);
}

long long amountCents(const std::string& text, const AmountForm& form) {
    std::string whole, fraction;
    if (text.empty() || !splitAmount(text, form, whole, fraction)) return 0;
    // At most 13 digits and 2 decimals: far inside a long long.
    long long cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    fraction.resize(3, '0');
    cents = cents * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');
    return fraction[2] >= '5' ? cents + 1 : cents;
}

std::string formatCents(long long cents) {
    if (cents < 0) cents = 0;
    std::string whole = std::to_string(cents / 100);
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += '.';
        out += whole[i];
    }
    long long rest = cents % 100;
    out += ',';
    out += static_cast<char>('0' + rest / 10);
    out += static_cast<char>('0' + rest % 10);
    return out;
}

std::string formatQuantity(const std::string& text) {
    std::string whole, fraction;
    if (text.empty() || !splitAmount(text, kQuantityForm, whole, fraction)) return "0";
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? whole : whole + "," + fraction;
}

}  // namespace quilvane
