// SPDX-License-Identifier: LGPL-2.1-or-later
#include "library_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quilvane::testing {

TemporaryDirectory::TemporaryDirectory() {
    previous_ = std::filesystem::current_path().string();
    std::random_device random;
    for (;;) {
        std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("quilvane-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            break;
        }
    }
    std::filesystem::current_path(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

std::vector<std::string> logFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("quilvane_", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".log") == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string logContents() {
    std::string all;
    for (const std::string& name : logFiles()) all += readFile(name);
    return all;
}

std::vector<std::string> logRecords() {
    // A record ends with 0D 0A 0D where the next record's date follows, or
    // the file ends; texts inside a record may hold line ends of their own.
    static const std::regex recordEnd(R"(\r\n\r(?=\d\d/\d\d/\d{4} \d\d:\d\d:\d\d |$))");
    std::vector<std::string> records;
    std::string log = logContents();
    std::size_t at = 0;
    for (std::sregex_iterator end = std::sregex_iterator(log.begin(), log.end(), recordEnd), stop;
         end != stop; ++end) {
        std::size_t position = static_cast<std::size_t>(end->position());
        std::string record = log.substr(at, position - at);
        records.push_back(record.size() >= 20 ? record.substr(20) : record);
        at = position + 3;
    }
    return records;
}

void LibraryTest::SetUp() {
    directory_ = std::make_unique<TemporaryDirectory>();
    libraryLoad();
}

void LibraryTest::TearDown() {
    libraryUnload();
    directory_.reset();
}

void LibraryTest::reload(const char* configIni) {
    libraryUnload();
    std::remove("config.ini");
    if (configIni) directory_->write("config.ini", configIni);
    libraryLoad();
}

RecordingDevice& LibraryTest::useRecordingDevice() {
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice& recording = *device;
    libraryState().currentDevice = std::move(device);
    return recording;
}

RecordingDevice& LibraryTest::openRecordingDevice() {
    RecordingDevice& device = useRecordingDevice();
    libraryState().portClosed = 0;
    return device;
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

std::string StdoutCapture::text() {
    if (!capturing_) return "";
    capturing_ = false;
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

void writeStandardOutputDirectly(const std::string& text) {
#ifdef _WIN32
    ::_write(1, text.data(), static_cast<unsigned>(text.size()));
#else
    if (::write(1, text.data(), text.size()) < 0) {
    }
#endif
}

}  // namespace quilvane::testing
