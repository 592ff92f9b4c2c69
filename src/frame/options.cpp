// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/options.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "frame/code_pages.h"

namespace quilvane {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Decimal digits only, no sign; false for anything above INT_MAX.
bool parseMilliseconds(const char* text, int& value) {
    if (!text || !*text) return false;
    long long number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool readConnectTimeout(LibraryState& state, const char* value) {
    int milliseconds = 0;
    if (!parseMilliseconds(value, milliseconds)) return false;
    state.connectTimeoutMs = milliseconds;
    return true;
}

// The value's words compare without regard to case ("UTF-8", "utf-8").
bool sameWord(const char* value, const char* word) {
    for (; *value && *word; ++value, ++word)
        if (std::tolower(static_cast<unsigned char>(*value)) != *word) return false;
    return *value == *word;
}

bool readTextEncoding(LibraryState& state, const char* value) {
    if (!*value) {
        state.hostTextEncoding = TextEncoding::Unchanged;
    } else if (sameWord(value, "utf-8") || sameWord(value, "utf8")) {
        state.hostTextEncoding = TextEncoding::Utf8;
    } else if (sameWord(value, "cp1252") || sameWord(value, "windows-1252")) {
        state.hostTextEncoding = TextEncoding::Cp1252;
    } else {
        return false;
    }
    return true;
}

bool parseCodePage(const char* value, int& page) {
    return parseMilliseconds(value, page) && isKnownCodePage(page);
}

bool readCodePage(LibraryState& state, const char* value) {
    int page = 0;
    if (!parseCodePage(value, page)) return false;
    state.codePage = page;
    state.codePageSelected = true;
    return true;
}

// The printer takes the new page at once, so that the text the host sends
// next prints in it; a page the printer did not take is not stored, and the
// text goes on converting to the page the printer still has.
bool readCodePageOnOpenPort(LibraryState& state, const char* value) {
    int page = 0;
    if (!parseCodePage(value, page) || !selectCodePage(*state.currentDevice, page)) return false;
    return readCodePage(state, value);
}

bool readReplyWait(LibraryState& state, const char* value) {
    if (sameWord(value, "fixa")) {
        state.shortReplyWaits = false;
    } else if (sameWord(value, "curta")) {
        state.shortReplyWaits = true;
    } else {
        return false;
    }
    return true;
}

bool readDiagnostics(LibraryState& state, const char* value) {
    if (sameWord(value, "saida")) {
        state.diagnostics = Diagnostics::StandardOutput;
    } else if (sameWord(value, "log")) {
        state.diagnostics = Diagnostics::CallLog;
    } else if (sameWord(value, "nenhum")) {
        state.diagnostics = Diagnostics::None;
    } else {
        return false;
    }
    return true;
}

bool readPaperWidth(LibraryState& state, const char* value) {
    if (std::strcmp(value, "80") == 0) {
        state.paperDots = 576;
    } else if (std::strcmp(value, "58") == 0) {
        state.paperDots = 384;
    } else {
        return false;
    }
    state.paperWidthSet = true;
    return true;
}

bool readYesNo(const char* value, bool& setting) {
    if (sameWord(value, "sim")) {
        setting = true;
    } else if (sameWord(value, "nao")) {
        setting = false;
    } else {
        return false;
    }
    return true;
}

bool readConfirmReceipts(LibraryState& state, const char* value) {
    return readYesNo(value, state.confirmReceipts);
}

bool readAutomaticStatus(LibraryState& state, const char* value) {
    return readYesNo(value, state.automaticStatus);
}

// The printer starts or stops sending its packets at once; a setting the
// printer could not be sent is not stored.
bool readAutomaticStatusOnOpenPort(LibraryState& state, const char* value) {
    bool enable = false;
    if (!readYesNo(value, enable)) return false;
    if (enable != state.automaticStatus && !sendAutomaticStatus(*state.currentDevice, enable))
        return false;
    state.automaticStatus = enable;
    return true;
}

const OptionDefinition kOptions[] = {
    // How long opening a network printer may take: the name resolution and
    // the TCP connect together. 0 leaves the operating system's own limit.
    // It also bounds each wait on the CUPS server of a printer queue, where
    // 0 is the queue's own default.
    {"TempoConexao", OptionType::Milliseconds, "0", "TempoConexao", readConnectTimeout, nullptr},
    // The encoding of the host's text: empty sends it unchanged.
    {"CodificacaoTexto", OptionType::Choice, "", "CodificacaoTexto", readTextEncoding, nullptr},
    // The printer's code page for the conversion and the receipt.
    {"PaginaCodigo", OptionType::Choice, "850", "PaginaCodigo", readCodePage,
     readCodePageOnOpenPort},
    // Fixed waits for printer replies, or waits that end with the reply.
    {"EsperaResposta", OptionType::Choice, "fixa", "EsperaResposta", readReplyWait, nullptr},
    // Where diagnostics go: standard output, the call log, nowhere.
    {"Diagnosticos", OptionType::Choice, "saida", "Diagnosticos", readDiagnostics, nullptr},
    // The paper's width in millimetres, which the receipts and images are
    // laid out on.
    {"LarguraPapel", OptionType::Choice, "80", "LarguraPapel", readPaperWidth, nullptr},
    // The CF-e and NFC-e receipts checked before and confirmed after.
    {"ConfirmarImpressao", OptionType::Choice, "nao", "ConfirmarImpressao", readConfirmReceipts,
     nullptr},
    // The printer's automatic status back, enabled after each open.
    {"StatusAutomatico", OptionType::Choice, "nao", "StatusAutomatico", readAutomaticStatus,
     readAutomaticStatusOnOpenPort},
};

// The value without the blanks around it.
std::string trimmed(const char* value) {
    const char* start = value;
    while (isBlank(*start)) ++start;
    const char* end = start + std::strlen(start);
    while (end > start && isBlank(end[-1])) --end;
    return std::string(start, end);
}

}  // namespace

bool sendAutomaticStatus(DeviceInterfaceCOM& device, bool enable) {
    // GS a n: on for the offline state (bit 1), errors (bit 2) and the paper
    // sensors (bit 3); GS a 0 off. Nothing for a port that carries no answer.
    if (!device.canReply()) return true;
    const unsigned char command[3] = {0x1D, 0x61, static_cast<unsigned char>(enable ? 0x0E : 0)};
    return device.write(command, 3) == 0;
}

const OptionDefinition* optionTable(std::size_t& count) {
    count = sizeof kOptions / sizeof kOptions[0];
    return kOptions;
}

const OptionDefinition* findOption(const char* name) {
    if (!name) return nullptr;
    for (const OptionDefinition& option : kOptions)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

bool defineOption(const char* name, const char* value) {
    const OptionDefinition* option = findOption(name);
    if (!option || !value) return false;
    LibraryState& state = libraryState();
    std::string text = trimmed(value);
    std::lock_guard<std::mutex> lock(state.optionsMutex);
    if (state.portOpen && option->readOnOpenPort)
        return option->readOnOpenPort(state, text.c_str());
    return option->read(state, text.c_str());
}

void readOptionLine(const char* line) {
    if (!line) return;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t equals = text.find('=');
    if (equals == std::string::npos) return;
    std::string key = trimmed(text.substr(0, equals).c_str());
    for (const OptionDefinition& option : kOptions) {
        if (key == option.configKey) {
            LibraryState& state = libraryState();
            std::lock_guard<std::mutex> lock(state.optionsMutex);
            option.read(state, trimmed(text.c_str() + equals + 1).c_str());
            return;
        }
    }
}

int paperDots() {
    return libraryState().paperDots == 384 ? 384 : 576;
}

bool paperWidthChosen() {
    return libraryState().paperWidthSet;
}

const char* optionTypeName(OptionType type) {
    switch (type) {
        case OptionType::Milliseconds:
            return "milliseconds";
        case OptionType::Choice:
            return "choice";
    }
    return "";
}

}  // namespace quilvane
