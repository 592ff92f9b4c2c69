// SPDX-License-Identifier: LGPL-2.1-or-later
// What the command-line host's Linux tests share: a folder of their own to
// run it in, files made there, and the bytes they read back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli_linux.h"

namespace quilvane::testing {

// "1B 4D 00" as bytes.
inline std::string hex(const std::string& text) {
    std::string bytes;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        for (std::size_t i = 0; i + 1 < word.size(); i += 2)
            bytes += static_cast<char>(std::stoi(word.substr(i, 2), nullptr, 16));
    return bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The barcode settings of the library at load: text none, font A, height
// 162, module width 2 dots.
inline const std::string kBarcodeSettings = hex("1D4800 1D6600 1D68A2 1D7702");

// The identification requests of opening a port, the first bytes a port
// that is a file receives.
inline const std::string kIdentification = hex("1D4943 1D4941 1D4944");

class CliLinuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quilvane-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    CliRun run(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {},
               const std::string& input = "/dev/null") {
        return runProgram(QUILVANE_CLI, arguments, directory_, environment, input);
    }
    std::filesystem::path file(const std::string& name, const std::string& content) {
        std::filesystem::path path = directory_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A port that is a file: everything the host sends stays in it, and a
    // run that never opens the port leaves it empty.
    std::string filePort() { return file("port.bin", "").string(); }

    std::filesystem::path directory_;
};

}  // namespace quilvane::testing
