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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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

ProgramRun runProgram(const std::vector<std::string>& arguments, int timeoutMs) {
    ProgramRun run;
    int out[2], err[2];
    if (arguments.empty() || ::pipe2(out, O_CLOEXEC) != 0) return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        // A group of its own, so that a time-out ends what it started too.
        ::setpgid(0, 0);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (child < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    ::setpgid(child, child);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (run.timedOut) ::kill(-child, SIGKILL);
    for (pollfd& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status) && !run.timedOut)
        run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace quilvane::vprinter::testing
