// SPDX-License-Identifier: LGPL-2.1-or-later
#include "code_page.h"

#include <array>
#include <map>
#include <mutex>

namespace quilvane::vprinter {

namespace {

struct Table {
    int n;
    int codePage;
};

// ESC t numbers of the usual tables of 80 mm printers.
constexpr Table kTables[] = {
    {0, 437}, {2, 850}, {3, 860}, {4, 863}, {5, 865}, {16, 1252}, {17, 866}, {18, 852}, {19, 858},
};

using Upper = std::array<char32_t, 128>;

// The upper half of a known table, decoded on first use.
const Upper* upperHalf(int codePage) {
    static std::mutex mutex;
    static std::map<int, Upper> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(codePage);
    if (found != tables.end()) return &found->second;
    for (const Table& table : kTables)
        if (table.codePage == codePage)
            return &tables.emplace(codePage, decodeUpperHalf(codePage)).first->second;
    return nullptr;
}

}  // namespace

int codePageOfTable(int n) {
    for (const Table& table : kTables)
        if (table.n == n) return table.codePage;
    return 0;
}

char32_t decodeByte(int codePage, std::uint8_t byte) {
    if (byte < 0x80) return byte;
    const Upper* upper = upperHalf(codePage);
    return upper ? (*upper)[byte - 0x80] : byte;
}

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace quilvane::vprinter
