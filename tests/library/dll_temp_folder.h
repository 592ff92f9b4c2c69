// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host test whose TEMP, the folder of the DLL's receipt files, is
// a fresh folder of its own for the test's length.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace quilvane::testing {

class DllTempFolderTest : public ::testing::Test {
  protected:
    explicit DllTempFolderTest(const char* stem) : stem_(stem) {}
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() / (stem_ + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        if (const char* temp = std::getenv("TEMP")) previousTemp_ = temp;
        setTemp(folder_.string());
    }
    void TearDown() override {
        setTemp(previousTemp_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;

  private:
    // The run time's environment, which the DLL shares with this program.
    static void setTemp(const std::string& value) {
        std::string assignment = "TEMP=" + value;
        ::_putenv(assignment.c_str());
    }
    std::string stem_;
    std::string previousTemp_;
};

}  // namespace quilvane::testing
