// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading the DLL with LoadLibraryA and GetProcAddress (Windows).
#include <windows.h>

#include "library.h"

namespace quilvane::cli {
namespace {

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

Library::~Library() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

bool Library::load(const std::string& path) {
    path_ = path;
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (!module) error_ = systemMessage(::GetLastError());
    handle_ = module;
    return module != nullptr;
}

Symbol Library::find(const char* name) const {
    if (!handle_) return nullptr;
    FARPROC proc = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
    // void (*)() is the one function type any function pointer casts to
    // without a warning.
    return reinterpret_cast<Symbol>(proc);
}

void prepareEnvironment() {}

std::string defaultLibraryPath() {
    char executable[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, executable, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "quilvane.dll";
    std::string path(executable, length);
    std::string::size_type separator = path.find_last_of("\\/");
    std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
    return folder + "\\quilvane.dll";
}

}  // namespace quilvane::cli
