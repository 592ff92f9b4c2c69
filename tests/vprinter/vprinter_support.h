// Helpers of the virtual printer tests: a scratch directory, PNG decoding
// and the zbarimg barcode reader.
#pragma once

#include <string>
#include <vector>

namespace quilvane::vprinter::testing {

// A fresh directory, removed with everything in it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // one grey byte per pixel
    unsigned char at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};
GreyImage decodePng(const std::string& path);

bool haveZbarimg();
// The symbols zbarimg reads in a PNG file, one text per symbol; symbology
// is a zbar name ("ean13", "code128", "qrcode", ...), or empty for any.
std::vector<std::string> readSymbols(const std::string& png, const std::string& symbology = "");

std::string readFile(const std::string& path);

}  // namespace quilvane::vprinter::testing
