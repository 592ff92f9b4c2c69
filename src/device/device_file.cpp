// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_file.h"

#include "device/reply_wait.h"
#include "frame/library_state.h"
#include "frame/report.h"

namespace quilvane {

DeviceFile::~DeviceFile() {
    close();
}

int DeviceFile::open(const char* name) {
    close();
    path_ = name ? name : "";
    handle_ = platform::deviceFileOpen(path_.c_str(), readable_);
    if (handle_ == platform::kNoDeviceFile) {
        report("unable to open device %s\n", path_.c_str());
        return 1;
    }
    return 0;
}

int DeviceFile::write(const unsigned char* bytes, int count) {
    if (handle_ == platform::kNoDeviceFile) {
        report("unable to write to device %s: not open\n", path_.c_str());
        return 1;
    }
    std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    // A printer that takes nothing for as long as a network printer may
    // fails the write, as on TCP.
    if (platform::deviceFileWrite(handle_, bytes, length, libraryState().tcpSendTimeoutMs) !=
        platform::DeviceWrite::Written) {
        report("unable to write to device %s\n", path_.c_str());
        return 1;
    }
    return 0;
}

int DeviceFile::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    return write(&byte, 1);
}

int DeviceFile::close() {
    if (handle_ != platform::kNoDeviceFile) platform::deviceFileClose(handle_);
    handle_ = platform::kNoDeviceFile;
    readable_ = false;
    return 1;
}

int DeviceFile::read(unsigned char* buffer, int count) {
    if (handle_ == platform::kNoDeviceFile || !readable_ || !buffer || count <= 0) return 0;
    return platform::deviceFileRead(handle_, buffer, count);
}

bool DeviceFile::waitForInput(int timeoutMs) {
    if (handle_ == platform::kNoDeviceFile || !readable_)
        return DeviceInterfaceCOM::waitForInput(timeoutMs);
    return inputWaited(*this, platform::deviceFileWaitReadable(handle_, timeoutMs), timeoutMs);
}

}  // namespace quilvane
