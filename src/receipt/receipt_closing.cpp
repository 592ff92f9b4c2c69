// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/receipt_closing.h"

#include "quilvane.h"

namespace quilvane {
namespace {

constexpr char kDefaultPrintMode[] = {0x1B, 0x21, 0x00};

}  // namespace

int closeReceipt(bool sent, CutFeed feed) {
    int reset = VEK_ComandoTX(kDefaultPrintMode, sizeof kDefaultPrintMode);
    if (feed == CutFeed::Receipt) VEK_LinhasGuilhotina("3");
    int cut = VEK_AcionaGuilhotina(1);
    return sent && reset == 1 && cut == 1 ? 1 : 0;
}

}  // namespace quilvane
