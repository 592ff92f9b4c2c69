// SPDX-License-Identifier: LGPL-2.1-or-later
// Device files on Linux: printer class devices (/dev/usb/lp0, /dev/lp0),
// FIFOs and plain files. Handles are non-blocking, so neither a read nor a
// write can hold the host past its time.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/no_sigpipe_posix.h"
#include "platform/platform.h"
#include "platform/poll_posix.h"

namespace quilvane::platform {

bool isDeviceFileName(const char* name) {
    return name && name[0] == '/';
}

DeviceFileHandle deviceFileOpen(const char* name, bool& readable) {
    readable = false;
    struct stat info {};
    if (!name || ::stat(name, &info) != 0 || S_ISDIR(info.st_mode)) return kNoDeviceFile;
    const int common = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    if (S_ISCHR(info.st_mode)) {
        // usblp and the parallel port answer status requests: read too,
        // where the device lets us.
        fd = ::open(name, O_RDWR | common);
        if (fd >= 0)
            readable = true;
        else if (errno == EACCES || errno == EPERM || errno == EINVAL || errno == EROFS)
            fd = ::open(name, O_WRONLY | common);
    } else if (S_ISFIFO(info.st_mode)) {
        // Written only: reading would take the bytes meant for the other end.
        // Without a reader the open fails (ENXIO) instead of waiting.
        fd = ::open(name, O_WRONLY | common);
    } else {
        // A file that captures the bytes, appended to.
        fd = ::open(name, O_WRONLY | O_APPEND | common);
    }
    return fd < 0 ? kNoDeviceFile : fd;
}

DeviceWrite deviceFileWrite(DeviceFileHandle handle, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds) {
    int fd = static_cast<int>(handle);
    // A FIFO whose reader has gone answers EPIPE, and SIGPIPE, which must
    // not reach the host.
    NoSigpipe quiet;
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return DeviceWrite::Failed;
        pollfd pfd{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, timeoutMilliseconds);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return DeviceWrite::Failed;
    }
    return DeviceWrite::Written;
}

int deviceFileRead(DeviceFileHandle handle, unsigned char* buffer, int count) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle), buffer, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return 0;
    }
}

WaitStatus deviceFileWaitReadable(DeviceFileHandle handle, int timeoutMilliseconds) {
    return waitForEvents(static_cast<int>(handle), POLLIN, 0, timeoutMilliseconds);
}

void deviceFileClose(DeviceFileHandle handle) {
    ::close(static_cast<int>(handle));
}

}  // namespace quilvane::platform
