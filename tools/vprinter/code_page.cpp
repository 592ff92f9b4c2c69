#include "code_page.h"

#include <iconv.h>

#include <array>
#include <map>
#include <mutex>

namespace quilvane::vprinter {

namespace {

struct Table {
    int n;
    int codePage;
    const char* iconvName;
};

// ESC t numbers of the usual tables of 80 mm printers.
constexpr Table kTables[] = {
    {0, 437, "CP437"},   {2, 850, "CP850"},   {3, 860, "CP860"},  {4, 863, "CP863"},
    {5, 865, "CP865"},   {16, 1252, "CP1252"}, {17, 866, "CP866"}, {18, 852, "CP852"},
    {19, 858, "CP858"},
};

using Upper = std::array<char32_t, 128>;

// The upper half of a table, decoded once with the C library's converter.
Upper decodeTable(const char* name) {
    Upper upper{};
    iconv_t cd = ::iconv_open("UTF-32LE", name);
    for (int i = 0; i < 128; ++i) {
        upper[i] = U'?';
        if (cd == reinterpret_cast<iconv_t>(-1)) continue;
        char in = static_cast<char>(0x80 + i);
        unsigned char out[8] = {};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
            outLeft == 4)
            upper[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t(out[3]) << 24);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
    return upper;
}

const Upper* upperHalf(int codePage) {
    static std::mutex mutex;
    static std::map<int, Upper> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(codePage);
    if (found != tables.end()) return &found->second;
    for (const Table& table : kTables)
        if (table.codePage == codePage)
            return &tables.emplace(codePage, decodeTable(table.iconvName)).first->second;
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
