// SPDX-License-Identifier: LGPL-2.1-or-later
#include "images/jpeg_tables.h"

#include <algorithm>
#include <cstddef>

namespace quilvane {
namespace {

// The stream's bytes through a buffer of its own.
class ByteReader {
  public:
    explicit ByteReader(std::FILE* stream) : stream_(stream) {}

    // The next byte, or -1 at the end.
    int next() {
        if (at_ == end_ && !refill()) return -1;
        return buffer_[at_++];
    }

    void skip(long count) {
        while (count > 0) {
            if (at_ == end_ && !refill()) return;
            const std::size_t step = std::min(static_cast<std::size_t>(count), end_ - at_);
            at_ += step;
            count -= static_cast<long>(step);
        }
    }

  private:
    bool refill() {
        at_ = 0;
        end_ = std::fread(buffer_, 1, sizeof buffer_, stream_);
        return end_ > 0;
    }

    std::FILE* stream_;
    unsigned char buffer_[16384];
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// The tables of one DHT segment of `length` bytes after its length field,
// read as the decoder reads them: past the segment's end if the tables say
// so, and past the end of the file as zeros.
bool tablesFit(ByteReader& bytes, long length, bool (&defined)[2][4]) {
    while (length > 0) {
        const int table = bytes.next();  // its class and number
        int codes = 0;
        for (int bits = 0; bits < 16; ++bits) codes += std::max(bytes.next(), 0);
        if (codes > 256) return false;
        if (table < 0) return true;  // nothing more to read
        if ((table >> 4) <= 1 && (table & 15) <= 3) defined[table >> 4][table & 15] = true;
        bytes.skip(codes);
        length -= 17 + codes;
    }
    return true;
}

}  // namespace

// The scan header of `length` bytes after its length field: false when a
// component's coding uses a table no DHT segment defined before it (the
// decoder would read the never-written memory of that table as one). A
// baseline scan uses both tables; a progressive DC scan only its DC table
// (none for a refinement), an AC scan only its AC table.
bool scanTablesDefined(ByteReader& bytes, long length, bool progressive,
                       const bool (&defined)[2][4]) {
    const int components = std::max(bytes.next(), 0);
    int tables[4] = {0, 0, 0, 0};
    const int listed = std::min(components, 4);
    for (int c = 0; c < components; ++c) {
        bytes.next();  // the component's id
        const int selectors = std::max(bytes.next(), 0);
        if (c < listed) tables[c] = selectors;
    }
    const int spectralStart = std::max(bytes.next(), 0);
    bytes.next();  // spectral end
    const int approximationHigh = std::max(bytes.next(), 0) >> 4;
    bytes.skip(length - 4 - 2 * components);
    const bool dc = !progressive || (spectralStart == 0 && approximationHigh == 0);
    const bool ac = !progressive || spectralStart > 0;
    for (int c = 0; c < listed; ++c) {
        const int dcTable = tables[c] >> 4, acTable = tables[c] & 15;
        if (dc && (dcTable > 3 || !defined[0][dcTable])) return false;
        if (ac && (acTable > 3 || !defined[1][acTable])) return false;
    }
    return true;
}

bool jpegHuffmanTablesSound(std::FILE* stream) {
    std::rewind(stream);
    ByteReader bytes(stream);
    bool fit = true;
    bool progressive = false;
    bool defined[2][4] = {};
    // Start of image: FF (fill bytes of FF) D8.
    int c = bytes.next();
    if (c == 0xFF) {
        do c = bytes.next();
        while (c == 0xFF);
    }
    if (c == 0xD8) {
        // Every FF followed by a byte other than FF is a marker to the
        // decoder, wherever it stands: after a segment, amid stray bytes,
        // or ending a scan's coded data (where FF 00 is a coded FF and the
        // restart markers carry no length). Where the decoder would give up
        // the walk goes on, so that it sees at least every table the
        // decoder builds.
        while (fit && (c = bytes.next()) >= 0) {
            if (c != 0xFF) continue;
            do c = bytes.next();
            while (c == 0xFF);
            if (c < 0 || c == 0xD9) break;  // end of image
            if (c == 0x00 || c == 0x01 || (c >= 0xD0 && c <= 0xD8)) continue;
            const int high = bytes.next(), low = bytes.next();
            if (low < 0) break;
            const long length = (high << 8 | low) - 2;
            if (c == 0xC4) {
                fit = tablesFit(bytes, length, defined);
            } else if (c == 0xDA) {
                // A scan: its header, then its coded data.
                fit = scanTablesDefined(bytes, length, progressive, defined);
            } else {
                if (c == 0xC2) progressive = true;
                bytes.skip(length);
            }
        }
    }
    std::rewind(stream);
    return fit;
}

}  // namespace quilvane
