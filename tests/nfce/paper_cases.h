// SPDX-License-Identifier: LGPL-2.1-or-later
// The papers and printers the NFC-e is laid out for, with the example
// documents: each receipt, full and summary, on each of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace quilvane::testing {

struct PaperCase {
    const char* name;
    const char* paper;   // LarguraPapel
    int dots;            // the printable width
    int printerColumns;  // what the printer's model reports (lineColumns)
};

// 80 mm: 48 columns in font A and 64 in font B, or 64 throughout on a
// printer of 64 columns; 58 mm: 32 in font A and 42 in font B, whatever the
// printer reports.
inline const PaperCase kPaperCases[] = {
    {"80mm", "80", 576, 48},
    {"80mmWidePrinter", "80", 576, 64},
    {"58mm", "58", 384, 48},
    {"58mmWidePrinter", "58", 384, 64},
};

using PaperParam = std::tuple<const char*, PaperCase, int>;

inline auto paperParams() {
    return ::testing::Combine(
        ::testing::Values("sale.xml", "homologation.xml", "contingency.xml", "ibscbs.xml"),
        ::testing::ValuesIn(kPaperCases), ::testing::Values(int('F'), int('S')));
}

inline std::string paperParamName(const ::testing::TestParamInfo<PaperParam>& info) {
    std::string document = std::get<0>(info.param);
    document.resize(document.find('.'));
    return document + "_" + std::get<1>(info.param).name +
           (std::get<2>(info.param) == 'F' ? "_Full" : "_Summary");
}

}  // namespace quilvane::testing
