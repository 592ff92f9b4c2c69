// SPDX-License-Identifier: LGPL-2.1-or-later
// Text helpers of the receipts: padded label-and-value lines, masked
// registration numbers, money amounts, and the bounded copies that keep XML
// values within the widths the receipts are laid out for.
#pragma once

#include <cstddef>
#include <string>

namespace quilvane {

// The receipts' stateless string utilities.
class TUtilitariosStrings {
  public:
    static constexpr std::size_t kPaddedCapacity = 199;
    static constexpr std::size_t kMaskedCapacity = 99;
    static constexpr std::size_t kMoneyCapacity = 19;

    virtual ~TUtilitariosStrings() = default;

    // The label, blanks, then the value flush right, so that the line fills
    // width printed characters; label and value are joined without a blank
    // when together they are as wide as width or wider.
    std::string padLabelValue(const std::string& label, const std::string& value, int width) const;
    // Each "#" of the mask takes the next character of digits, any other mask
    // character is copied; the result ends where the digits run out.
    std::string applyMask(const std::string& digits, const std::string& mask) const;
    // "%5.2f" with a decimal comma, whatever the host's locale says.
    std::string formatMoney(float amount) const;
};

inline constexpr const char* kCnpjMask = "##.###.###/####-##";
inline constexpr const char* kCpfMask = "###.###.###-##";

// The number at the start of text as the C library's strtod reads it in the
// "C" locale (leading white space, an optional sign, digits with "." as the
// decimal point, stopping at the first other character; 0 when there is no
// number), independent of the host process's locale.
double parseDecimal(const std::string& text);

// A decimal integer at the start of text, as atoi reads it; 0 when none.
int parseInteger(const char* text);

// value with exactly decimals digits after a "," and no padding.
std::string formatFixedComma(double value, int decimals);

// The number of printed characters of a UTF-8 text: every byte that does not
// continue a multi-byte sequence counts as one.
std::size_t printedWidth(const std::string& text);

// text with every control byte (C0 other than LF and CR, and DEL) turned
// into a blank. Texts taken from a document are data: a control byte in them
// would reach the printer as a command (a cut, a drawer pulse).
std::string blankControlBytes(std::string text);

// text cut to at most capacity bytes, never inside a UTF-8 sequence.
std::string cutText(const std::string& text, std::size_t capacity);

// Where the piece of text that starts at from and holds width printed
// characters ends; a multi-byte character is never split.
std::string::size_type pieceEnd(const std::string& text, std::string::size_type from,
                                std::size_t width);

}  // namespace quilvane
