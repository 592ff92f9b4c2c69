// SPDX-License-Identifier: LGPL-2.1-or-later
// The part of a receipt's picture that is the same on Linux and Windows:
// the first receipt the virtual printer drew, written as a PNG file.
#include "receipt_picture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "receipt_output.h"

namespace quilvane::cli {

int writePicture(const std::string& subcommand, const vprinter::Receipt& receipt,
                 const std::string& png) {
    std::vector<std::uint8_t> image = vprinter::encodePng(receipt.paper);
    if (image.empty()) return fail(subcommand, "cannot encode the receipt as a PNG image");
    errno = 0;
    std::ofstream out(png, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    if (out) out.close();
    if (out) return 0;
    int why = errno;
    // Half a picture is no receipt: a file of its own is not left behind.
    std::error_code error;
    if (std::filesystem::is_regular_file(png, error)) std::filesystem::remove(png, error);
    return fail(subcommand, "cannot write " + png +
                                (why ? ": " + std::string(std::strerror(why)) : std::string()) +
                                "; check that its folder exists and may be written");
}

}  // namespace quilvane::cli
