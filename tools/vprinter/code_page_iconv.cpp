// SPDX-License-Identifier: LGPL-2.1-or-later
// The upper halves of the code pages, decoded with the C library's iconv.
#include <iconv.h>

#include <string>

#include "code_page.h"

namespace quilvane::vprinter {

std::array<char32_t, 128> decodeUpperHalf(int codePage) {
    std::array<char32_t, 128> upper{};
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = ::iconv_open("UTF-32LE", name.c_str());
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

}  // namespace quilvane::vprinter
