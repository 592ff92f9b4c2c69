// An image printed as GS v 0 raster bands: to the printer through the raw
// command function, or appended to an open file (the receipt command file).
#pragma once

#include <cstdio>
#include <memory>

namespace quilvane {

class RasterImage {
public:
    // Decodes the file into grey pixels and prints "Largura: %d\n" and
    // "Altura: %d\n"; a file that cannot be opened or decoded leaves the
    // image empty (0 by 0).
    void loadFile(const char* path);
    // Sends the image band by band: 0 when every band's data went out, 1 when
    // one failed (no later band is tried); 0 at once for null pixels.
    int printPixels(const unsigned char* grey, int width, int height);

    std::unique_ptr<unsigned char[]> pixels;
    int width = 0;
    int height = 0;
    int maxWidth = 576;
    int bandRows = 512;
    // File mode: bands are appended to file, which the caller owns.
    bool toFile = false;
    std::FILE* file = nullptr;
};

}  // namespace quilvane
