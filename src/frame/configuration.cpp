// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/configuration.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/call_log.h"
#include "frame/library_state.h"
#include "frame/options.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

// The UTF-8 byte order mark that Windows editors (Notepad among them) write
// before the first line of a file saved as UTF-8.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The first kConfigurationLimit bytes of the file, or all of it when it is
// shorter.
std::string boundedContent(std::FILE* file) {
    std::string content;
    char chunk[4096];
    while (content.size() < static_cast<std::size_t>(kConfigurationLimit)) {
        std::size_t wanted = static_cast<std::size_t>(kConfigurationLimit) - content.size();
        if (wanted > sizeof chunk) wanted = sizeof chunk;
        std::size_t got = std::fread(chunk, 1, wanted, file);
        content.append(chunk, got);
        if (got < wanted) break;
    }
    return content;
}

// The length of a line without its line end (LF or CR LF).
std::size_t textLength(const std::string& line) {
    std::size_t length = line.size();
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length > 0 && line[length - 1] == '\r') --length;
    return length;
}

}  // namespace

void readConfiguration() {
    LibraryState& state = libraryState();
    static_cast<LibrarySettings&>(state) = LibrarySettings{};
    setLogEnabled(false);

    // Read at load, so in the host's dlopen or LoadLibrary: a FIFO or a
    // device (a link to /dev/zero) would hold it for ever, so only a regular
    // file is read, and no more than kConfigurationLimit bytes of it.
    std::FILE* file = platform::openRegularFile("./config.ini");
    if (!file) return;
    std::string content;
    try {
        content = boundedContent(file);
    } catch (...) {
        content.clear();
    }
    std::fclose(file);

    std::size_t at = content.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    char value[512] = {};
    // Set by the first "=" after a key and never cleared: only the first
    // matching line with an "=" decides, later ones copy their own key text.
    bool equalsSeen = false;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        std::size_t next = end == std::string::npos ? content.size() : end + 1;
        // The line with its line end, as the option and log readers take it.
        std::string line = content.substr(at, next - at);
        at = next;
        // Whole lines only: a line too long for any option is passed over
        // entirely, so nothing inside it (the end of a long comment) can be
        // read as a setting.
        if (textLength(line) > kLongestConfigurationLine) continue;
        readOptionLine(line.c_str());
        const char* key = std::strstr(line.c_str(), "GeraArqLog");
        if (!key) continue;
        std::size_t copied = 0;
        for (const char* p = key; *p; ++p) {
            if (*p == '=') {
                equalsSeen = true;
            } else if (equalsSeen && *p != ' ' && copied < sizeof value - 1) {
                value[copied++] = *p;
            }
        }
        if (value[0] == '1') setLogEnabled(true);
    }
}

}  // namespace quilvane
