// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane.dll loaded the way a Windows host loads it, with the functions
// the host tests call.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace quilvane::testing {

// A looked-up export as the function type it has.
template <typename F>
F asFunction(FARPROC proc) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

class DllHost {
  public:
    DllHost() : dll_(::LoadLibraryA(QUILVANE_DLL)) {}
    ~DllHost() {
        if (dll_) ::FreeLibrary(dll_);
    }
    DllHost(const DllHost&) = delete;
    DllHost& operator=(const DllHost&) = delete;

    bool loaded() const { return dll_ != nullptr; }
    template <typename F>
    F function(const char* name) const {
        return asFunction<F>(::GetProcAddress(dll_, name));
    }
    int iniciaPorta(const char* port) const {
        return call<int(__stdcall*)(const char*)>("VEK_IniciaPorta", port);
    }
    int imprimeTexto(const char* text) const {
        return call<int(__stdcall*)(const char*)>("VEK_ImprimeTexto", text);
    }
    int zalLeModelo(char* model) const {
        return call<int(__stdcall*)(char*)>("ZAL_LeModelo", model);
    }
    int leVersaoFirmware(char* version) const {
        return call<int(__stdcall*)(char*)>("VEK_LeVersaoFirmware", version);
    }
    int fechaPorta() const { return function<int(__stdcall*)()>("ZAL_FechaPorta")(); }
    // Any export, called with its own arguments; -1 when it is missing.
    template <typename... Args>
    int invoke(const char* name, Args... arguments) const {
        auto f = function<int(__stdcall*)(Args...)>(name);
        return f ? f(arguments...) : -1;
    }

  private:
    template <typename F, typename A>
    int call(const char* name, A argument) const {
        F f = function<F>(name);
        return f ? f(argument) : -1;
    }
    HMODULE dll_;
};

}  // namespace quilvane::testing
