// SPDX-License-Identifier: LGPL-2.1-or-later
#include "symbol_checks.h"

#include <qrencode.h>

#include <cmath>
#include <cstring>

#include "gs1_digits.h"

namespace quilvane::cli {
namespace {

const char* const kDigits = "0123456789";

// A character of the data as a message shows it: 'A', or a byte's value
// where it would not show.
std::string shown(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    const char* digits = "0123456789ABCDEF";
    return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 15];
}

// Where the first character of data outside allowed is, or npos when there
// is none.
std::size_t outside(const std::string& data, const char* allowed) {
    for (std::size_t at = 0; at < data.size(); ++at)
        if (data[at] == '\0' || !std::strchr(allowed, data[at])) return at;
    return std::string::npos;
}

// The first character of data that is no digit, as the message names it.
std::string nonDigit(const std::string& name, const std::string& data) {
    std::size_t at = outside(data, kDigits);
    return at == std::string::npos ? "" : name + " takes digits only, not " + shown(data[at]);
}

std::string count(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what;
}

// EAN-13, EAN-8 and UPC-A: the code's digits, or those and its check digit,
// which the printer compares with the one the digits give.
std::string gs1Problem(const std::string& name, const std::string& data, std::size_t digits) {
    if (std::string why = nonDigit(name, data); !why.empty()) return why;
    if (data.size() != digits && data.size() != digits + 1)
        return name + " takes " + std::to_string(digits) + " or " + std::to_string(digits + 1) +
               " digits (the last of " + std::to_string(digits + 1) + " is the check digit), not " +
               std::to_string(data.size());
    if (data.size() == digits) return "";
    std::string code = data.substr(0, digits);
    char expected = gs1::checkDigit(code);
    if (data.back() == expected) return "";
    return name + " check digit: " + data + " ends in " + data.back() +
           ", but the check digit of " + code + " is " + expected + "; give the " +
           std::to_string(digits) + " digits alone and the printer adds it";
}

// UPC-E as printers take it: 6 or 7 digits of its own form (7 with the
// number system first), 8 with the check digit, or a UPC-A number of 11 or
// 12 digits that the printer compresses.
std::string upcEProblem(const std::string& name, const std::string& data) {
    if (std::string why = nonDigit(name, data); !why.empty()) return why;
    std::size_t n = data.size();
    if (n != 6 && n != 7 && n != 8 && n != 11 && n != 12)
        return name +
               " takes 6, 7 or 8 digits of its own form (number system, six digits, check "
               "digit) or 11 or 12 of a UPC-A number, not " +
               std::to_string(n);
    auto checked = [&](const std::string& upcA) -> std::string {
        char expected = gs1::checkDigit(upcA);
        if (data.back() == expected) return "";
        return name + " check digit: " + data + " ends in " + data.back() +
               ", but the check digit of its number is " + expected + "; leave it out and the " +
               "printer adds it";
    };
    if (n == 8) {
        if (data[0] != '0' && data[0] != '1')
            return name + " number system: the first of 8 digits is 0 or 1, not " + data[0];
        return checked(gs1::upcAOf(data[0], data.substr(1, 6)));
    }
    if (n >= 11) {
        if (data[0] != '0')
            return name + " from a UPC-A number: its first digit is 0, not " + data[0];
        if (n == 12) {
            std::string why = checked(data.substr(0, 11));
            if (!why.empty()) return why;
        }
        if (gs1::upcEOf(data.substr(1, 10)).empty())
            return name + " from a UPC-A number: " + data.substr(0, 11) +
                   " has no UPC-E form, its zeros cannot be suppressed";
    }
    return "";
}

// The lengths the library's function takes, as the library checks them.
std::string lengthProblem(const std::string& name, const std::string& data, std::size_t least,
                          std::size_t most, const char* what) {
    if (data.size() >= least && data.size() <= most) return "";
    return name + " takes " + std::to_string(least) + " to " + std::to_string(most) + " " + what +
           ", not " + std::to_string(data.size());
}

std::string asciiProblem(const std::string& name, const std::string& data) {
    for (char c : data)
        if (static_cast<unsigned char>(c) > 0x7F)
            return name + " takes ASCII characters only (bytes 1 to 127), not " + shown(c);
    return "";
}

}  // namespace

std::string barcodeProblem(const std::string& name, const std::string& function,
                           const std::string& data) {
    if (function == "EAN13") return gs1Problem(name, data, 12);
    if (function == "EAN8") return gs1Problem(name, data, 7);
    if (function == "UPCA") return gs1Problem(name, data, 11);
    if (function == "UPCE") return upcEProblem(name, data);
    if (function == "ITF") {
        if (std::string why = nonDigit(name, data); !why.empty()) return why;
        if (data.size() < 2 || data.size() > 254 || data.size() % 2 != 0)
            return name +
                   " takes an even number of digits, 2 to 254 (interleaved, they go in "
                   "pairs), not " +
                   std::to_string(data.size());
        return "";
    }
    if (function == "CODE39") {
        std::string why = lengthProblem(name, data, 1, 255, "characters");
        if (!why.empty()) return why;
        std::size_t at = outside(data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./");
        if (at != std::string::npos)
            return name +
                   " takes the digits, the capital letters A to Z, space and $ % + - . /, "
                   "not " +
                   shown(data[at]);
        // The start and stop character is the printer's to add, or the data's
        // own around it.
        std::string inner = data;
        if (inner.size() >= 2 && inner.front() == '*' && inner.back() == '*')
            inner = inner.substr(1, inner.size() - 2);
        if (inner.empty() || inner.find('*') != std::string::npos)
            return name + " takes * only around the data, as its start and stop character";
        return "";
    }
    if (function == "CODE93") {
        std::string why = lengthProblem(name, data, 1, 255, "characters");
        return why.empty() ? asciiProblem(name, data) : why;
    }
    if (function == "CODABAR") {
        std::string why = lengthProblem(name, data, 3, 255, "characters");
        if (!why.empty()) return why + " (a start character, the data and a stop character)";
        auto startStop = [](char c) { return std::strchr("ABCDabcd", c) != nullptr && c != '\0'; };
        if (!startStop(data.front()) || !startStop(data.back()))
            return name + " data starts and ends with A, B, C or D, its start and stop characters";
        std::string inner = data.substr(1, data.size() - 2);
        std::size_t at = outside(inner, "0123456789$+-./:");
        if (at != std::string::npos)
            return name +
                   " takes the digits and $ + - . / : between its start and stop "
                   "characters, not " +
                   shown(inner[at]);
        return "";
    }
    if (function == "CODE128") {
        std::string why = lengthProblem(name, data, 2, 253, "characters");
        return why.empty() ? asciiProblem(name, data) : why;
    }
    if (function == "CODE128C") return lengthProblem(name, data, 2, 253, "bytes of code set C");
    return "";
}

std::string qrCodeProblem(const std::string& data, int level) {
    if (data.empty()) return "a QR code takes at least one character";
    static const char* const kLevels[] = {"L", "M", "Q", "H"};
    if (level < 0 || level > 3) return "";
    // As the printer encodes it: each stretch of data in the mode that holds
    // it best. The data comes from the command line, so it has no zero byte.
    QRcode* code =
        QRcode_encodeString(data.c_str(), 0, static_cast<QRecLevel>(level), QR_MODE_8, 1);
    if (code) {
        QRcode_free(code);
        return "";
    }
    std::string why = "the data (" + count(data.size(), "bytes") +
                      ") does not fit the largest QR code, version 40, at error correction " +
                      kLevels[level];
    if (level > 0) why += "; --level L holds more";
    return why;
}

std::string pdf417Problem(const std::string& data) {
    if (data.empty()) return "a PDF417 symbol takes at least one character";
    // The fewest codewords any encoding could need: 44 digits fit 15
    // codewords, two characters of text one, six bytes five. A symbol holds
    // 928 codewords: the length, at least two of error correction, 925 of
    // data.
    double codewords = 0;
    for (char c : data) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= '0' && byte <= '9')
            codewords += 15.0 / 44.0;
        else if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r')
            codewords += 0.5;
        else
            codewords += 5.0 / 6.0;
    }
    auto needed = static_cast<long long>(std::ceil(codewords - 1e-9));
    if (needed <= 925) return "";
    return "the data (" + count(data.size(), "bytes") + ") needs at least " +
           std::to_string(needed) +
           " codewords, more than the 925 of data that the largest PDF417 symbol holds "
           "(about 1,850 letters, 2,710 digits or 1,108 other bytes)";
}

}  // namespace quilvane::cli
