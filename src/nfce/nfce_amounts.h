// SPDX-License-Identifier: LGPL-2.1-or-later
// The amounts and quantities of the NFC-e, read from their decimal text and
// never through a binary floating point: the document's numbers are decimal
// (digits, at most one point, a bounded count of decimals), and a double
// would alter a long amount's digits and print "nan" or "inf" for texts that
// are no amount at all.
#pragma once

#include <string>

namespace quilvane {

// The decimal form of an element: at most integerDigits digits before the
// point (leading zeros not counted) and at most decimals after it.
struct AmountForm {
    int integerDigits;
    int decimals;
};

// Values, totals, payments, change, taxes: 13 digits and 2 decimals.
inline constexpr AmountForm kValueForm = {13, 2};
// The unit value of an item: 11 digits and up to 10 decimals.
inline constexpr AmountForm kUnitValueForm = {11, 10};
// The quantity of an item: 11 digits and up to 4 decimals.
inline constexpr AmountForm kQuantityForm = {11, 4};

// Whether text is an amount of the form; an empty text (a missing element)
// is zero and valid.
bool isAmount(const std::string& text, const AmountForm& form);

// The amount in hundredths, the further decimals rounded half up; 0 for an
// empty text or one that is not an amount of the form.
long long amountCents(const std::string& text, const AmountForm& form = kValueForm);

// Hundredths as the DANFE shows money: thousands dots and two decimals after
// a comma ("1.500,00", "0,05").
std::string formatCents(long long cents);

// A quantity as written, with a decimal comma, no thousands dot, no leading
// or trailing zeros ("11,002", "0,75", "2"); "0" for an empty text or one
// that is not a quantity.
std::string formatQuantity(const std::string& text);

}  // namespace quilvane
