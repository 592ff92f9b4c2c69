// SPDX-License-Identifier: LGPL-2.1-or-later
// The digit rules of the EAN and UPC barcodes, shared by the virtual printer,
// which draws them as a printer does, and the command-line host, which
// checks data before sending it: the check digit, and UPC-E's zero
// suppression of a UPC-A number.
#pragma once

#include <string>

namespace quilvane::gs1 {

// The check digit of digits (the code without it): from the right, the
// digits weigh 3, 1, 3, ...
inline char checkDigit(const std::string& digits) {
    int sum = 0, weight = 3;
    for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
        sum += (*c - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The UPC-A form (11 digits, without the check digit) of UPC-E's number
// system and six digits: the zero suppression undone.
inline std::string upcAOf(char system, const std::string& e) {
    switch (e[5]) {
        case '0':
        case '1':
        case '2':
            return std::string(1, system) + e.substr(0, 2) + e[5] + "0000" + e.substr(2, 3);
        case '3':
            return std::string(1, system) + e.substr(0, 3) + "00000" + e.substr(3, 2);
        case '4':
            return std::string(1, system) + e.substr(0, 4) + "00000" + e[4];
        default:
            return std::string(1, system) + e.substr(0, 5) + "0000" + e[5];
    }
}

// The six digits of UPC-E for the 10 digits after UPC-A's number system,
// by the zero-suppression rules; empty when they cannot be suppressed.
inline std::string upcEOf(const std::string& a) {
    std::string maker = a.substr(0, 5), item = a.substr(5, 5);
    if (maker.compare(3, 2, "00") == 0 && maker[2] <= '2' && item.compare(0, 2, "00") == 0)
        return maker.substr(0, 2) + item.substr(2, 3) + maker[2];
    if (maker.compare(3, 2, "00") == 0 && item.compare(0, 3, "000") == 0)
        return maker.substr(0, 3) + item.substr(3, 2) + "3";
    if (maker[4] == '0' && item.compare(0, 4, "0000") == 0)
        return maker.substr(0, 4) + item.substr(4, 1) + "4";
    if (item.compare(0, 4, "0000") == 0 && item[4] >= '5') return maker + item.substr(4, 1);
    return "";
}

}  // namespace quilvane::gs1
