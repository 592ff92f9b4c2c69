// SPDX-License-Identifier: LGPL-2.1-or-later
// A check of a JPEG file's Huffman tables before the image decoder sees
// them. The decoder builds each table without counting its codes (a table
// that declares more than 256 writes past the decoder's own arrays), and
// decodes a scan with whatever memory stands for a table that was never
// defined (reading far outside its arrays).
#pragma once

#include <cstdio>

namespace quilvane {

// Walks the stream from its start the way the decoder finds its markers
// (in the headers, between them and in the scans' coded data): false when
// a table of a DHT segment declares more than 256 codes, or a scan codes a
// component with a table no DHT segment defined before it. True for a
// sound JPEG and for a stream that is not a JPEG. The stream is left at
// its start.
bool jpegHuffmanTablesSound(std::FILE* stream);

}  // namespace quilvane
