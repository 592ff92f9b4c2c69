// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipts' line attributes: each bit names one printer command (see
// ReceiptWriter::writeAttributes).
#pragma once

namespace quilvane::attribute {

inline constexpr unsigned kNormalSize = 0x01;
inline constexpr unsigned kFontB = 0x02;
inline constexpr unsigned kBold = 0x04;
inline constexpr unsigned kDoubleWidth = 0x08;
inline constexpr unsigned kUnderline = 0x10;
// Font A set again on a line of its own: a line after one in font B is
// otherwise printed in font B too.
inline constexpr unsigned kFontA = 0x20;
inline constexpr unsigned kLeft = 0x40;
inline constexpr unsigned kRight = 0x80;
inline constexpr unsigned kCentred = 0x100;
// What every line ends with: normal size, bold off, left-aligned.
inline constexpr unsigned kRestore = kNormalSize | kLeft;

}  // namespace quilvane::attribute
