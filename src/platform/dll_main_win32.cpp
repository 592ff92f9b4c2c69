// SPDX-License-Identifier: LGPL-2.1-or-later
// The DLL entry point reports success and nothing else; the library's load
// and unload steps run from the run time's static construction and
// destruction of the DLL (frame/entry_win32.cpp).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
