// SPDX-License-Identifier: LGPL-2.1-or-later
// The quilvane library loaded at run time, the way a point-of-sale program
// loads it: the host is never linked against it, so any build can be chosen
// when the host starts and a function that a build lacks is found missing by
// name instead of failing the load.
#pragma once

#include <string>

namespace quilvane::cli {

// An exported function as the loader hands it out; the caller casts it to the
// type the library's header declares.
using Symbol = void (*)();

class Library {
  public:
    Library() = default;
    // Unloads the library, which runs its own unload steps (the port closes).
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the library file at path; false, with the system's reason in
    // error(), when it cannot be loaded.
    bool load(const std::string& path);
    // The exported function of that name, or null when this build has none.
    Symbol find(const char* name) const;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

// Sets what the library expects of a host's environment and a shell may not
// have: on Linux the variable TEMP, the folder of the receipt's files, which
// Windows always sets (TMPDIR or /tmp when it is missing). Nothing on Windows.
void prepareEnvironment();

// The library of the build the running program belongs to: on Linux
// ../lib/libquilvane.so from the executable's folder, on Windows quilvane.dll
// in the executable's folder.
std::string defaultLibraryPath();

}  // namespace quilvane::cli
