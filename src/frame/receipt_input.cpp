// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/receipt_input.h"

#include "platform/platform.h"

namespace quilvane {

const char* receiptInputRefusal(const char* path) {
    switch (platform::fileKind(path)) {
        case platform::FileKind::Missing:
        case platform::FileKind::Regular:
            return nullptr;
        case platform::FileKind::Directory:
            return "e uma pasta, nao um arquivo";
        case platform::FileKind::Pipe:
            return "e um FIFO (pipe), nao um arquivo comum";
        case platform::FileKind::Device:
            return "e um dispositivo, nao um arquivo comum";
        case platform::FileKind::Other:
            break;
    }
    return "nao e um arquivo comum";
}

}  // namespace quilvane
