// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the virtual printer tests: a scratch directory, PNG decoding
// and the zbarimg barcode reader.
#pragma once

#include <string>
#include <vector>

#include "child_process_linux.h"
#include "file_text.h"
#include "printer_state.h"

namespace quilvane::vprinter::testing {

// A paper state from its switches.
PaperStatus paperStatus(bool offline, bool coverOpen, bool paperNearEnd, bool paperEnd,
                        bool drawerHigh = true);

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

using quilvane::testing::readFile;

// The full path of a program found on PATH; empty when there is none.
std::string findProgram(const std::string& name);

using quilvane::testing::ChildOptions;
using quilvane::testing::ChildRun;
using quilvane::testing::runChild;

}  // namespace quilvane::vprinter::testing
