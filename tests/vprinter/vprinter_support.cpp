// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vprinter_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace quilvane::vprinter::testing {

PaperStatus paperStatus(bool offline, bool coverOpen, bool paperNearEnd, bool paperEnd,
                        bool drawerHigh) {
    PaperStatus status;
    status.offline = offline;
    status.coverOpen = coverOpen;
    status.paperNearEnd = paperNearEnd;
    status.paperEnd = paperEnd;
    status.drawerHigh = drawerHigh;
    return status;
}

ScratchDirectory::ScratchDirectory() {
    char pattern[] = "/tmp/quilvane-vprinter-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

GreyImage decodePng(const std::string& path) {
    GreyImage image;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 1);
    if (!pixels) return GreyImage{};
    image.pixels.assign(pixels, pixels + std::size_t(image.width) * image.height);
    stbi_image_free(pixels);
    return image;
}

bool haveZbarimg() {
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

std::vector<std::string> readSymbols(const std::string& png, const std::string& symbology) {
    std::string command = "zbarimg --quiet --raw";
    // UPC-A is read through the EAN-13 decoder.
    if (!symbology.empty()) command += " -Sdisable -S" + symbology + ".enable";
    if (symbology == "upca") command += " -Sean13.enable";
    command += " '" + png + "' 2>/dev/null";
    std::vector<std::string> symbols;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return symbols;
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    // Each symbol's data is followed by a line end.
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        symbols.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return symbols;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace quilvane::vprinter::testing
