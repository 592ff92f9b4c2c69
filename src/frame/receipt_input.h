// SPDX-License-Identifier: LGPL-2.1-or-later
// The XML file a receipt is printed from. Only a regular file (or a link to
// one) is opened: the XML reader would wait for ever on a FIFO without a
// writer, on a named pipe that never answers or on a device that never ends.
#pragma once

namespace quilvane {

// Why the receipt does not open what stands at path, as its message names
// it ("e uma pasta, nao um arquivo"); null for a regular file, and for a
// path where nothing stands, whose failed load the receipt reports itself.
const char* receiptInputRefusal(const char* path);

}  // namespace quilvane
