// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/automatic_status.h"

namespace quilvane {
namespace {

constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;

bool isFirstByte(unsigned char byte) {
    return (byte & 0x93) == 0x10;
}
bool isFollowingByte(unsigned char byte) {
    return (byte & 0x90) == 0x00;
}

}  // namespace

// The first byte: bit 3 offline, bit 5 cover open; the third: bits 2 and 3
// the paper end sensor.
bool packetTellsCoverOpen(const unsigned char* packet) {
    return (packet[0] & 0x20) != 0;
}
bool packetTellsPaperOut(const unsigned char* packet) {
    return (packet[2] & 0x0C) != 0;
}

bool takeAutomaticStatusByte(LibraryState& state, unsigned char byte) {
    if (!state.automaticStatus) return false;
    AutomaticStatusState& packets = state.automaticStatusPackets;
    if (packets.partialCount > 0) {
        if (byte == kXon || byte == kXoff) return true;
        if (!isFollowingByte(byte)) {
            // Not a packet after all: the byte is someone else's.
            packets.partialCount = 0;
            return takeAutomaticStatusByte(state, byte);
        }
        packets.partial[packets.partialCount++] = byte;
        if (packets.partialCount == 4) {
            packets.partialCount = 0;
            for (int i = 0; i < 4; ++i) packets.last[i] = packets.partial[i];
            packets.seen = true;
            if (packetTellsCoverOpen(packets.last) || packetTellsPaperOut(packets.last)) {
                packets.fault = true;
                packets.faultCoverOpen = packetTellsCoverOpen(packets.last);
            }
        }
        return true;
    }
    if (!isFirstByte(byte)) return false;
    packets.partial[0] = byte;
    packets.partialCount = 1;
    return true;
}

const char* takeAutomaticStatusFault(LibraryState& state) {
    AutomaticStatusState& packets = state.automaticStatusPackets;
    if (!packets.fault) return nullptr;
    packets.fault = false;
    // The fault as it was marked: a later packet may show it gone already.
    return packets.faultCoverOpen ? "cover open" : "paper out";
}

}  // namespace quilvane
