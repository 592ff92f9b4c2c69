// Fixed printer commands: a byte count and up to 12 bytes, each sent with one
// write of exactly its count.
#pragma once

namespace quilvane {

struct PrinterCommand {
    int count;
    unsigned char bytes[12];
};

namespace command {
// GS I n: printer information.
inline constexpr PrinterCommand kModelQuery{3, {0x1D, 0x49, 0x43}};
inline constexpr PrinterCommand kFirmwareVersionQuery{3, {0x1D, 0x49, 0x41}};
inline constexpr PrinterCommand kFirmwareDateQuery{3, {0x1D, 0x49, 0x44}};
}  // namespace command

}  // namespace quilvane
