// SPDX-License-Identifier: LGPL-2.1-or-later
#include "private_cups_linux.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace quilvane::testing {

PrivateCups::PrivateCups(const Queues& queues) {
    char folder[] = "/tmp/quilvane-cups-XXXXXX";
    if (::access("/usr/sbin/cupsd", X_OK) != 0 || !::mkdtemp(folder)) return;
    folder_ = folder;
    ::chmod(folder, 0755);  // the backends run as the lp user
    for (const char* sub : {"/spool", "/tmp", "/cache", "/state", "/log", "/ppd"})
        ::mkdir((folder_ + sub).c_str(), 0755);
    socket_ = folder_ + "/cups.sock";
    std::ofstream(folder_ + "/cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(folder_ + "/cups-files.conf")
        << "ServerRoot " << folder_ << "\nRequestRoot " << folder_ << "/spool\n"
        << "TempDir " << folder_ << "/tmp\nCacheDir " << folder_ << "/cache\n"
        << "StateDir " << folder_ << "/state\nServerBin /usr/lib/cups\n"
        << "DataDir /usr/share/cups\nAccessLog " << folder_ << "/log/access_log\n"
        << "ErrorLog " << folder_ << "/log/error_log\nPageLog " << folder_
        << "/log/page_log\nFileDevice No\nSandboxing Relaxed\n";
    std::string conf = folder_ + "/cupsd.conf";
    std::string files = folder_ + "/cups-files.conf";
    const char* argv[] = {"/usr/sbin/cupsd", "-f",   "-c", conf.c_str(), "-s",
                          files.c_str(),     nullptr};
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        return;
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    // The scheduler is up once lpadmin gets through to it.
    std::size_t added = 0;
    for (int tries = 0; tries < 100 && added < queues.size(); ++tries) {
        const auto& [name, device] = queues[added];
        std::string add = "lpadmin -p '" + name + "' -E -v '" + device + "' >/dev/null 2>&1";
        struct stat info {};
        if (::stat(socket_.c_str(), &info) == 0 && std::system(add.c_str()) == 0)
            ++added;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ready_ = added == queues.size();
}

PrivateCups::~PrivateCups() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
}

bool PrivateCups::addQueue(const std::string& queue, const std::string& address) {
    return std::system(
               ("lpadmin -p " + queue + " -E -v socket://" + address + ":9100 >/dev/null 2>&1")
                   .c_str()) == 0;
}

void PrivateCups::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateCups::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string PrivateCups::errorLog() const {
    std::ifstream log(folder_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

}  // namespace quilvane::testing
