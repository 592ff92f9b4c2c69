// SPDX-License-Identifier: LGPL-2.1-or-later
/* A point-of-sale host in C: it checks that the printer is ready, prints the
 * receipt extract of a CF-e SAT sale and opens the cash drawer for the change.
 *
 *   quilvane-example-sale PORT SALE.XML [LIBRARY]
 *   quilvane-example-sale 192.168.0.50 examples/cfe/sale.xml build/default/lib/libquilvane.so
 *
 * Like most point-of-sale programs it loads the library at run time
 * (LoadLibraryA and GetProcAddress on Windows, dlopen and dlsym on Linux)
 * instead of linking it, so it starts with any build and says which function
 * a build lacks. Written in C against the public header, for both systems.
 */
#include <stdio.h>
#include <string.h>

#include "quilvane.h"

#ifdef _WIN32
#include <windows.h>
#define DEFAULT_LIBRARY "quilvane.dll"
#else
#include <dlfcn.h>
#define DEFAULT_LIBRARY "libquilvane.so"
#endif

/* The functions this host calls, with the calling convention of the header
 * (__stdcall on 32-bit Windows). */
typedef int(QUILVANE_CALL* PortFunction)(const char* port);
typedef int(QUILVANE_CALL* PlainFunction)(void);
typedef int(QUILVANE_CALL* SaleFunction)(const char* xmlPath, int receiptType);
typedef int(QUILVANE_CALL* SwitchFunction)(int enable);

static void* library;

static int loadLibrary(const char* path) {
#ifdef _WIN32
    library = (void*)LoadLibraryA(path);
#else
    library = dlopen(path, RTLD_NOW);
#endif
    return library != NULL;
}

static void unloadLibrary(void) {
#ifdef _WIN32
    FreeLibrary((HMODULE)library);
#else
    dlclose(library);
#endif
}

/* Looks an exported function up by name; stores NULL when the build has none.
 * The address is copied into the caller's function pointer, which is what
 * both systems guarantee to work. */
static int find(const char* name, void* function, size_t size) {
#ifdef _WIN32
    FARPROC address = GetProcAddress((HMODULE)library, name);
#else
    void* address = dlsym(library, name);
#endif
    memcpy(function, &address, size);
    if (address == NULL) fprintf(stderr, "the library has no function %s\n", name);
    return address != NULL;
}

static const char* statusText(int status) {
    switch (status) {
        case 24:
            return "ready";
        case 5:
            return "paper near end";
        case 9:
            return "cover open";
        case 32:
            return "paper end";
        default:
            return "no status";
    }
}

int main(int argc, char** argv) {
    PortFunction iniciaPorta;
    PlainFunction fechaPorta, leStatus, acionaGaveta;
    SaleFunction imprimeSat;
    SwitchFunction habilitarLog;
    const char* libraryPath = argc > 3 ? argv[3] : DEFAULT_LIBRARY;
    int status;

    if (argc < 3) {
        fprintf(stderr, "usage: %s PORT SALE.XML [LIBRARY]\n", argv[0]);
        return 2;
    }
    if (!loadLibrary(libraryPath)) {
        fprintf(stderr, "cannot load %s\n", libraryPath);
        return 1;
    }
    if (!find("VEK_IniciaPorta", &iniciaPorta, sizeof iniciaPorta) ||
        !find("VEK_FechaPorta", &fechaPorta, sizeof fechaPorta) ||
        !find("VEK_Le_Status", &leStatus, sizeof leStatus) ||
        !find("VEK_ImprimeSAT", &imprimeSat, sizeof imprimeSat) ||
        !find("VEK_AcionaGaveta", &acionaGaveta, sizeof acionaGaveta) ||
        !find("VEK_HabilitarLog", &habilitarLog, sizeof habilitarLog)) {
        unloadLibrary();
        return 1;
    }

    /* Every call goes to quilvane_DD_MM_YYYY.log in the current directory. */
    habilitarLog(1);
    if (iniciaPorta(argv[1]) != 1) {
        fprintf(stderr, "cannot open the printer at %s\n", argv[1]);
        unloadLibrary();
        return 1;
    }
    /* Print only on a printer that can: a receipt lost to a missing paper
     * roll has to be printed again by hand. */
    status = leStatus();
    if (status != 24) {
        fprintf(stderr, "the printer is not ready: %s (%d)\n", statusText(status), status);
        fechaPorta();
        unloadLibrary();
        return 1;
    }
    /* 'F' for the full receipt with items and payments, 'S' for the summary. */
    if (imprimeSat(argv[2], 'F') != 1) {
        fprintf(stderr, "the receipt of %s was not printed\n", argv[2]);
        fechaPorta();
        unloadLibrary();
        return 1;
    }
    acionaGaveta();
    fechaPorta();
    unloadLibrary();
    printf("printed %s and opened the drawer\n", argv[2]);
    return 0;
}
