// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading the shared library with the dynamic loader (Linux).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "library.h"

namespace quilvane::cli {

Library::~Library() {
    if (handle_) ::dlclose(handle_);
}

bool Library::load(const std::string& path) {
    path_ = path;
    // Every symbol bound now, so a broken build fails here and not in the
    // middle of printing.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : "unknown error";
    }
    return handle_ != nullptr;
}

Symbol Library::find(const char* name) const {
    if (!handle_) return nullptr;
    // POSIX guarantees that a data pointer from dlsym converts to a function
    // pointer.
    return reinterpret_cast<Symbol>(::dlsym(handle_, name));
}

void prepareEnvironment() {
    if (::getenv("TEMP")) return;
    const char* folder = ::getenv("TMPDIR");
    ::setenv("TEMP", folder && *folder ? folder : "/tmp", 0);
}

std::string defaultLibraryPath() {
    char executable[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return "libquilvane.so";
    std::string path(executable, static_cast<std::size_t>(length));
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    // The build tree keeps the library in ../lib; an installed tree in its
    // library folder (the multiarch one on Debian) under the soname, which a
    // runtime package holds without the development link.
    std::string built = folder + "/../lib/libquilvane.so";
    if (::access(built.c_str(), F_OK) == 0) return built;
#ifdef QUILVANE_CLI_INSTALLED_LIBRARY
    std::string installed = folder + "/" QUILVANE_CLI_INSTALLED_LIBRARY;
    if (::access(installed.c_str(), F_OK) == 0) return installed;
#endif
    // Else the loader's own search (LD_LIBRARY_PATH, the system folders).
    return "libquilvane.so.1";
}

}  // namespace quilvane::cli
