// SPDX-License-Identifier: LGPL-2.1-or-later
// libcups, loaded when a printer queue is first used or listed, not with the
// library: it brings TLS, Kerberos and service discovery libraries into the
// process, which hosts that never print to a queue do not need.
#pragma once

#include <cups/cups.h>

namespace quilvane::platform {

// The libcups functions the queue device and the port list call.
struct CupsLibrary {
    bool loaded = false;  // false when libcups is not installed
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsUser) user = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpReconnect2) reconnect = nullptr;
    decltype(&::httpSetTimeout) setTimeout = nullptr;
    decltype(&::httpClose) close = nullptr;
    decltype(&::httpAssembleURIf) assembleUri = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::ippAddString) addString = nullptr;
    decltype(&::ippFindAttribute) findAttribute = nullptr;
    decltype(&::ippFindNextAttribute) findNextAttribute = nullptr;
    decltype(&::ippGetInteger) getInteger = nullptr;
    decltype(&::ippGetString) getString = nullptr;
    decltype(&::ippDelete) deleteMessage = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
};

// The functions, loaded on the first call; the library stays loaded for the
// life of the process once found.
const CupsLibrary& cupsLibrary();

}  // namespace quilvane::platform
