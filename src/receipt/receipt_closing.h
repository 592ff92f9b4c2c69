// SPDX-License-Identifier: LGPL-2.1-or-later
// What follows every receipt's own bytes, the same for the CF-e and the
// NFC-e: the default print mode, the feed before the cut, and the cut.
#pragma once

namespace quilvane {

// Whether the receipt sets the feed before the cut.
enum class CutFeed {
    Kept,     // the cut feeds as the host set it
    Receipt,  // three lines, VEK_LinhasGuilhotina("3"), kept for every later cut
};

// 1B 21 00 (ESC ! 0: the default print mode, after the receipt's own
// attributes), the feed setting when asked, and the full cut
// (VEK_AcionaGuilhotina(1)), each through its exported function and logged
// as such; given whether the receipt's bytes were sent. The result: 1 when
// they were, and the mode reset and the cut reached the printer too; 0
// otherwise.
int closeReceipt(bool sent, CutFeed feed);

}  // namespace quilvane
