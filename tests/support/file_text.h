// SPDX-License-Identifier: LGPL-2.1-or-later
// A file's bytes, for the tests that compare what a program or the library
// wrote. Header only: the DLL tests, which link none of the library's code,
// use it too.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quilvane::testing {

// The whole file as it is on disk; empty when it is missing or empty.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace quilvane::testing
