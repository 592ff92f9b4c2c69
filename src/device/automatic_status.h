// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's automatic status back (GS a): once enabled, the printer sends
// a 4-byte packet by itself at each change of its state, among the replies
// to the library's requests. Its first byte has bit 4 set and bits 0, 1 and
// 7 clear (a real-time status byte has bit 1 set); the three after it have
// bits 4 and 7 clear. Only XON and XOFF may come between its bytes.
#pragma once

#include "frame/library_state.h"

namespace quilvane {

// Takes one byte read from the printer where no other reply is under way;
// true when it is part of an automatic status packet, which is then no
// reply's. A whole packet becomes the last one kept, and one that tells paper
// out or the cover open marks the fault. Always false while the option
// StatusAutomatico is off.
bool takeAutomaticStatusByte(LibraryState& state, unsigned char byte);

// The fault a packet marked since it was last taken ("paper out", "cover
// open"), cleared by taking it; null when none.
const char* takeAutomaticStatusFault(LibraryState& state);

// What a packet tells, by its bytes.
bool packetTellsCoverOpen(const unsigned char* packet);
bool packetTellsPaperOut(const unsigned char* packet);

}  // namespace quilvane
