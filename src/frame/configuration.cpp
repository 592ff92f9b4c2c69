#include "frame/configuration.h"

#include <cstdio>
#include <cstring>

#include "frame/library_state.h"
#include "frame/options.h"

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

    std::FILE* file = std::fopen("./config.ini", "rb");
    if (!file) return;
    char line[512];
    char value[512] = {};
    // Set by the first "=" after a key and never cleared: only the first
    // matching line with an "=" decides, later ones copy their own key text.
    bool equalsSeen = false;
    while (std::fgets(line, sizeof line, file)) {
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
