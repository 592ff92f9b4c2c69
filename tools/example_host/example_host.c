// SPDX-License-Identifier: LGPL-2.1-or-later
/* A small host program: opens a printer, identifies it, prints a line and
 * closes the port. Written in C against the public header only.
 *
 *   quilvane-example-host <port>      e.g. COM1, /dev/ttyUSB0, 192.168.0.50
 */
#include <stdio.h>
#include <string.h>

#include "quilvane.h"

int main(int argc, char** argv) {
    const char* port = argc > 1 ? argv[1] : "COM1";
    char model[64];
    char version[16];

    memset(model, 0, sizeof model);
    memset(version, 0, sizeof version);
    VEK_HabilitarLog(1);
    VEK_VersaoLib(version);
    printf("quilvane %s\n", version);

    if (VEK_IniciaPorta(port) != 1) {
        printf("could not open %s\n", port);
        return 1;
    }
    ZAL_LeModelo(model);
    printf("printer model: %s\n", model);
    if (VEK_ImprimeTexto("Hello from quilvane\n") != 1) {
        printf("printing failed\n");
        VEK_FechaPorta();
        return 1;
    }
    VEK_FechaPorta();
    printf("printed one line on %s\n", port);
    return 0;
}
