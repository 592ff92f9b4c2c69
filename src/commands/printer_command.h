// SPDX-License-Identifier: LGPL-2.1-or-later
// Fixed printer commands: a byte count and up to 12 bytes, each sent with one
// write of exactly its count.
#pragma once

namespace quilvane {

struct PrinterCommand {
    int count;
    unsigned char bytes[12];
};

namespace command {
// ESC M n: character font.
inline constexpr PrinterCommand kFontA{3, {0x1B, 0x4D, 0x00}};
inline constexpr PrinterCommand kFontB{3, {0x1B, 0x4D, 0x01}};
// ESC - n: underline.
inline constexpr PrinterCommand kUnderlineOff{3, {0x1B, 0x2D, 0x00}};
inline constexpr PrinterCommand kUnderlineOn{3, {0x1B, 0x2D, 0x01}};
// GS ! n: character size.
inline constexpr PrinterCommand kSizeNormal{3, {0x1D, 0x21, 0x00}};
inline constexpr PrinterCommand kSizeDoubleWidth{3, {0x1D, 0x21, 0x10}};
inline constexpr PrinterCommand kSizeTripleWidth{3, {0x1D, 0x21, 0x20}};
// ESC E n: emphasis.
inline constexpr PrinterCommand kEmphasisOff{3, {0x1B, 0x45, 0x00}};
inline constexpr PrinterCommand kEmphasisOn{3, {0x1B, 0x45, 0x01}};
// ESC a n: justification.
inline constexpr PrinterCommand kAlignLeft{3, {0x1B, 0x61, 0x00}};
inline constexpr PrinterCommand kAlignCentre{3, {0x1B, 0x61, 0x01}};
inline constexpr PrinterCommand kAlignRight{3, {0x1B, 0x61, 0x02}};
// GS V m: cut.
inline constexpr PrinterCommand kFullCut{3, {0x1D, 0x56, 0x00}};
inline constexpr PrinterCommand kPartialCut{3, {0x1D, 0x56, 0x01}};
// DLE DC4 1 m t: drawer pulse on connector pin 2 (m 0) or pin 5 (m 1).
inline constexpr PrinterCommand kDrawerPin2{5, {0x10, 0x14, 0x01, 0x00, 0x08}};
inline constexpr PrinterCommand kDrawerPin5{5, {0x10, 0x14, 0x01, 0x01, 0x08}};
// DLE EOT n: real-time status.
inline constexpr PrinterCommand kPrinterStatus{3, {0x10, 0x04, 0x01}};
inline constexpr PrinterCommand kOfflineStatus{3, {0x10, 0x04, 0x02}};
inline constexpr PrinterCommand kPaperStatus{3, {0x10, 0x04, 0x04}};
// GS r 1: the paper sensor status, answered in sequence after the data
// before it.
inline constexpr PrinterCommand kPaperSensorQuery{3, {0x1D, 0x72, 0x01}};
// GS I n: printer information.
inline constexpr PrinterCommand kModelQuery{3, {0x1D, 0x49, 0x43}};
inline constexpr PrinterCommand kFirmwareVersionQuery{3, {0x1D, 0x49, 0x41}};
inline constexpr PrinterCommand kFirmwareDateQuery{3, {0x1D, 0x49, 0x44}};
}  // namespace command

// Sends a fixed command to the current device; true when the write succeeded.
bool sendCommand(const PrinterCommand& command);

}  // namespace quilvane
