// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/configuration.h"

#include <cstdio>
#include <cstring>

#include "frame/library_state.h"
#include "frame/options.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

void setDefaults(LibraryState& state) {
    state.cutFeedLines = 3;
    state.cutterEnabled = 1;
    state.drawerMode = 0;
    state.itemLineColumns = 48;
    state.lineColumns = 48;
    state.baudRate = 19200;
    state.portClosed = 1;
    std::memset(state.firmwareVersion, 0, sizeof state.firmwareVersion);
    std::memset(state.firmwareDate, 0, sizeof state.firmwareDate);
    resetOptions(state);
}

}  // namespace

void readConfiguration() {
    LibraryState& state = libraryState();
    setDefaults(state);

    // Read at load, so in the host's dlopen or LoadLibrary: a FIFO or a
    // device (a link to /dev/zero) would hold it for ever, so only a regular
    // file is read, and no more than kConfigurationLimit bytes of it.
    std::FILE* file = platform::openRegularFile("./config.ini");
    if (!file) return;
    char line[512];
    char value[512] = {};
    // Set by the first "=" after a key and never cleared: only the first
    // matching line with an "=" decides, later ones copy their own key text.
    bool equalsSeen = false;
    long taken = 0;
    for (;;) {
        long left = kConfigurationLimit - taken;
        if (left <= 0) break;
        int room = left < static_cast<long>(sizeof line) - 1 ? static_cast<int>(left) + 1
                                                             : static_cast<int>(sizeof line);
        if (!std::fgets(line, room, file)) break;
        long at = std::ftell(file);
        taken = at >= 0 ? at : kConfigurationLimit;
        readOptionLine(line);
        const char* key = std::strstr(line, "GeraArqLog");
        if (!key) continue;
        std::size_t copied = 0;
        for (const char* p = key; *p; ++p) {
            if (*p == '=') {
                equalsSeen = true;
            } else if (equalsSeen && *p != ' ' && copied < sizeof value - 1) {
                value[copied++] = *p;
            }
        }
        if (value[0] == '1') state.logEnabled = 1;
    }
    std::fclose(file);
}

}  // namespace quilvane
