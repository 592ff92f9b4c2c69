// SPDX-License-Identifier: LGPL-2.1-or-later
#include "child_process_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace quilvane::testing {
namespace {

bool startsWith(const char* text, const std::string& prefix) {
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The test's environment less the names unset and those the options give,
// then the options' entries.
std::vector<std::string> childEnvironment(const ChildOptions& options) {
    auto leftOut = [&](const char* entry) {
        for (const std::string& name : options.unset)
            if (startsWith(entry, name + "=")) return true;
        for (const std::string& given : options.environment) {
            std::string::size_type equals = given.find('=');
            if (equals != std::string::npos && startsWith(entry, given.substr(0, equals + 1)))
                return true;
        }
        return false;
    };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (!leftOut(*entry)) variables.emplace_back(*entry);
    variables.insert(variables.end(), options.environment.begin(), options.environment.end());
    return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& arguments, const ChildOptions& options) {
    ChildRun run;
    int out[2];
    int err[2];
    if (arguments.empty() || ::pipe2(out, O_CLOEXEC) != 0) return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }

    // Everything the child needs is made before fork: only async-signal-safe
    // calls may follow it in a process with threads.
    std::vector<std::string> variables = childEnvironment(options);
    std::vector<char*> envp = pointers(variables);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = pointers(words);

    pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        int source = ::open(options.input.c_str(), O_RDONLY);
        if (source >= 0) ::dup2(source, STDIN_FILENO);
        if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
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

    // Both pipes are read as they fill, so a talkative child never blocks.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        int wait = -1;
        if (options.timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) {
                run.timedOut = true;
                break;
            }
            wait = static_cast<int>(left);
        }
        if (::poll(fds, 2, wait) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[8192];
            ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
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
    rusage usage{};
    pid_t waited = -1;
    while ((waited = ::wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (waited == child && WIFEXITED(status) && !run.timedOut) run.status = WEXITSTATUS(status);
    run.maxResidentKiB = usage.ru_maxrss;
    return run;
}

}  // namespace quilvane::testing
