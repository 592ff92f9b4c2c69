// SPDX-License-Identifier: LGPL-2.1-or-later
/* A host built against an installed quilvane: opens the printer at the
 * address, prints a line and cuts, reads the model and the status.
 *
 *   packaged-host <address> <text>
 *
 * Exit code 0 when every call did its work and the printer reported ready.
 */
#include <quilvane.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    char version[16];
    char model[64];
    char line[256];
    int status;

    if (argc != 3) {
        fprintf(stderr, "usage: %s <address> <text>\n", argv[0]);
        return 2;
    }
    memset(version, 0, sizeof version);
    memset(model, 0, sizeof model);
    if (VEK_VersaoLib(version) != 1 || strcmp(version, "01.00.00") != 0) {
        fprintf(stderr, "library version \"%s\"\n", version);
        return 1;
    }
    if (VEK_IniciaPorta(argv[1]) != 1) {
        fprintf(stderr, "could not open %s\n", argv[1]);
        return 1;
    }
    snprintf(line, sizeof line, "%s\n", argv[2]);
    if (VEK_LeModelo(model) != 1 || VEK_ImprimeTexto(line) != 1 || VEK_AcionaGuilhotina(1) != 1) {
        fprintf(stderr, "printing failed\n");
        VEK_FechaPorta();
        return 1;
    }
    status = VEK_Le_Status();
    VEK_FechaPorta();
    printf("quilvane %s model %s status %d\n", version, model, status);
    return status == 24 ? 0 : 1;
}
