// SPDX-License-Identifier: LGPL-2.1-or-later
// What the benchmarks feed the library, made by the benchmarks themselves:
// raw bytes, a PNG image, tagged text and CF-e SAT sale and cancellation
// documents of any number of items.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quilvane::bench {

// count bytes of every value, zero included, in no simple order.
std::vector<char> patternBytes(std::size_t count);

// An RGB PNG of width by height, deflated with zlib: a grey ramp, blocks of
// dark "print" and fine noise, so that the decoder meets every filter and
// both literal and repeated runs. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height);

// About `bytes` bytes of receipt text with the interpreter's tags: emphasis,
// fonts, sizes, alignment, line feeds and, now and then, an EAN-13 barcode.
std::string taggedText(std::size_t bytes);

// A CF-e SAT sale with `items` items (tpAmb 2, a consumer CPF, three
// payments and change, observations), laid out as a SAT unit writes it.
std::string saleXml(int items);
// The cancellation of that sale.
std::string cancellationXml();

bool writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

}  // namespace quilvane::bench
