// SPDX-License-Identifier: LGPL-2.1-or-later
// A loaded library in a temporary current directory, for tests that call
// the exported functions in-process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file_text.h"
#include "frame/library_state.h"
#include "library/library_lifetime.h"
#include "recording_device.h"

namespace quilvane::testing {

// Makes a fresh directory and makes it current; removes it afterwards.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;

  private:
    std::string path_;
    std::string previous_;
};

// The log files in the current directory, by name.
std::vector<std::string> logFiles();
// The contents of the one log file (empty when there is none).
std::string logContents();
// The log split into records at the 0D 0A 0D ends, each without its date
// prefix "dd/mm/yyyy hh:mm:ss ".
std::vector<std::string> logRecords();

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Unloads, writes config.ini (none for a null text) and loads again.
    void reload(const char* configIni);
    // Makes a recording device current and returns it.
    RecordingDevice& useRecordingDevice();
    // A recording device, current, with the port gate open.
    RecordingDevice& openRecordingDevice();

    std::unique_ptr<TemporaryDirectory> directory_;
};

// Standard output of the block between start() and text().
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture() { text(); }
    std::string text();

  private:
    bool capturing_ = true;
};

// Writes text to the process's standard output past the C library's buffer,
// as a host's own output by another route would arrive.
void writeStandardOutputDirectly(const std::string& text);

}  // namespace quilvane::testing
