// SPDX-License-Identifier: LGPL-2.1-or-later
// A check of a JPEG file's Huffman tables before the image decoder sees
// them: the decoder builds each table without counting its codes, and a
// table that declares more than 256 writes past the decoder's own arrays.
#pragma once

#include <cstdio>

namespace quilvane {

// Walks the stream from its start the way the decoder finds its markers
// (in the headers, between them and in the scans' coded data) and checks
// every table of every DHT segment: false when one declares more than 256
// codes. True for a sound JPEG and for a stream that is not a JPEG. The
// stream is left at its start.
bool jpegHuffmanTablesFit(std::FILE* stream);

}  // namespace quilvane
