// SPDX-License-Identifier: LGPL-2.1-or-later
// Serial ports through termios. Stands in for the Windows communications API:
// the port is opened exclusively, configured from the same definition text
// that BuildCommDCBA takes, in raw mode, and reads return at once.
#include "platform/serial_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/poll_posix.h"

namespace quilvane::platform {
namespace {}  // namespace

std::string serialDevicePath(const char* name) {
    if ((name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm') && name[3] != '\0') {
        const char* digits = name + 3;
        bool allDigits = true;
        for (const char* p = digits; *p; ++p)
            allDigits = allDigits && std::isdigit(static_cast<unsigned char>(*p));
        long number = allDigits ? std::strtol(digits, nullptr, 10) : 0;
        if (allDigits && number >= 1 && number <= 256)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    return name;
}

namespace {

struct Definition {
    long baud = -1;
    int dataBits = -1;
    char parity = 0;
    int stopBits = -1;
    bool dtr = false;
    bool rts = false;
};

// Parses the key=value words of a device-control definition.
bool parseDefinition(const char* text, Definition& out) {
    std::string words(text);
    std::size_t at = 0;
    while (at < words.size()) {
        while (at < words.size() && words[at] == ' ') ++at;
        if (at >= words.size()) break;
        std::size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(at, end - at);
        at = end;
        std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq + 1 >= word.size()) return false;
        std::string key = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        char* stop = nullptr;
        if (key == "baud") {
            out.baud = std::strtol(value.c_str(), &stop, 10);
            if (*stop || out.baud <= 0) return false;
        } else if (key == "data") {
            out.dataBits = static_cast<int>(std::strtol(value.c_str(), &stop, 10));
            if (*stop || out.dataBits < 5 || out.dataBits > 8) return false;
        } else if (key == "parity") {
            out.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
            if (value.size() != 1 || (out.parity != 'n' && out.parity != 'e' && out.parity != 'o'))
                return false;
        } else if (key == "stop") {
            out.stopBits = static_cast<int>(std::strtol(value.c_str(), &stop, 10));
            if (*stop || (out.stopBits != 1 && out.stopBits != 2)) return false;
        } else if (key == "dtr") {
            out.dtr = value == "on";
        } else if (key == "rts") {
            out.rts = value == "on";
        } else {
            return false;
        }
    }
    return out.baud > 0 && out.dataBits > 0 && out.parity != 0 && out.stopBits > 0;
}

tcflag_t dataBitsFlag(int bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

}  // namespace

SerialHandle serialOpen(const char* name) {
    std::string path = serialDevicePath(name);
    // O_NONBLOCK only for the open itself, so that a port without carrier
    // does not hold the caller; I/O is blocking afterwards, as on Windows.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kNoSerialHandle;
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return kNoSerialHandle;
    }
    // Keeps other programs off the port (the lock above covers root and
    // other users of this library).
    ::ioctl(fd, TIOCEXCL);
    // The port stays non-blocking: reads return at once anyway (VMIN and
    // VTIME 0), and a write that cannot go on waits in serialWriteByte, for a
    // bounded time, instead of in the kernel for ever.
    return fd;
}

SerialSetup serialConfigure(SerialHandle handle, const char* definition) {
    Definition def;
    if (!parseDefinition(definition, def)) return SerialSetup::DefinitionRefused;
    int fd = static_cast<int>(handle);

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return SerialSetup::StateRefused;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | dataBitsFlag(def.dataBits);
    if (def.parity != 'n') tio.c_cflag |= PARENB;
    if (def.parity == 'o') tio.c_cflag |= PARODD;
    if (def.stopBits == 2) tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Reads return at once with whatever has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = standardSpeed(def.baud);
    if (speed != 0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return SerialSetup::StateRefused;
    if (speed == 0 && !setArbitrarySpeed(fd, def.baud)) return SerialSetup::StateRefused;

    // Modem lines: a pseudo-terminal or an adapter without them refuses the
    // request, which does not stop the port from carrying data.
    int lines = (def.dtr ? TIOCM_DTR : 0) | (def.rts ? TIOCM_RTS : 0);
    if (lines != 0) ::ioctl(fd, TIOCMBIS, &lines);

    // tcsetattr succeeds when any part of the request was taken: check that
    // the read time-outs are really in place.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0 || applied.c_cc[VMIN] != 0 || applied.c_cc[VTIME] != 0)
        return SerialSetup::TimeoutsRefused;
    return SerialSetup::Ok;
}

SerialWrite serialWriteByte(SerialHandle handle, unsigned char byte, int timeoutMilliseconds) {
    int fd = static_cast<int>(handle);
    for (;;) {
        ssize_t n = ::write(fd, &byte, 1);
        if (n == 1) return SerialWrite::Written;
        if (n < 0 && errno == EINTR) continue;
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return SerialWrite::Failed;
        // The output queue is full: wait until the port takes bytes again.
        pollfd pfd{fd, POLLOUT, 0};
        int ready;
        while ((ready = ::poll(&pfd, 1, timeoutMilliseconds)) < 0 && errno == EINTR) {
        }
        if (ready == 0) return SerialWrite::TimedOut;
        if (ready < 0 || (pfd.revents & (POLLERR | POLLNVAL))) return SerialWrite::Failed;
    }
}

int serialRead(SerialHandle handle, unsigned char* buffer, int count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle), buffer, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        return 0;
    }
}

void serialDiscardInput(SerialHandle handle) {
    ::tcflush(static_cast<int>(handle), TCIFLUSH);
}

WaitStatus serialWaitReadable(SerialHandle handle, int timeoutMilliseconds) {
    return waitForEvents(static_cast<int>(handle), POLLIN, 0, timeoutMilliseconds);
}

void serialClose(SerialHandle handle) {
    if (handle == kNoSerialHandle) return;
    // The exclusive flag outlives this handle while anything else keeps the
    // terminal open; clear it so the port can be opened again.
    ::ioctl(static_cast<int>(handle), TIOCNXCL);
    ::close(static_cast<int>(handle));
}

}  // namespace quilvane::platform
