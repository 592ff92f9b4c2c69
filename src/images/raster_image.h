// SPDX-License-Identifier: LGPL-2.1-or-later
// An image printed as GS v 0 raster bands, written to a byte sink: the
// printer through the raw command function (three logged calls a band), or
// a receipt being built.
#pragma once

#include <memory>

#include "frame/byte_sink.h"

namespace quilvane {

class RasterImage {
  public:
    // Bands go to sink, the printer unless another is named; the sink must
    // outlive the image.
    explicit RasterImage(ByteSink& sink = printerSink()) : sink_(&sink) {}

    // The most pixels (width x height) an image file may declare: what its
    // decoding costs grows with it, and this is far more than a receipt
    // needs (576 dots by 34,722 rows, or a 5,000 x 4,000 photograph).
    static constexpr long long kMostPixels = 20000000;

    // Decodes the file into grey pixels, the transparent pixels of an image
    // with an alpha channel laid over white, and prints "Largura: %d\n" and
    // "Altura: %d\n"; a file that cannot be opened or decoded, that declares
    // more than kMostPixels pixels, or whose pixel data ends before the
    // image does, leaves the image empty (0 by 0).
    void loadFile(const char* path);
    // Sends the image band by band: 0 when every band's data went out, 1 when
    // one failed (no later band is tried); 0 at once for null pixels. An
    // image wider than maxWidth is first scaled down to maxWidth dots, its
    // aspect ratio kept, and its averaged grey dithered into dots; sizes the
    // printer command cannot express are refused with 1 and nothing sent.
    int printPixels(const unsigned char* grey, int width, int height);

    // One band of rows grey pixels, width per row, into bits: each row is
    // packedWidth / 8 bytes, packedWidth being width rounded up to a multiple
    // of 32, the leftmost dot in the most significant bit, a set bit black
    // (grey below 128); rows is rounded up to packedRows, a multiple of 32,
    // with white rows at the bottom. bits must hold packedWidth / 8 *
    // packedRows bytes.
    static void packBand(const unsigned char* band, int width, int rows, unsigned char* bits,
                         int& packedWidth, int& packedRows);
    // The raster command, its size and the band's data, each a write of its
    // own: 0 when the data was written, 1 otherwise.
    int sendBand(const unsigned char* bits, int packedWidth, int packedRows);

    std::unique_ptr<unsigned char[]> pixels;
    int width = 0;
    int height = 0;
    int maxWidth = 576;
    int bandRows = 512;

  private:
    ByteSink* sink_;
};

}  // namespace quilvane
