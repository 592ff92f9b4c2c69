// SPDX-License-Identifier: LGPL-2.1-or-later
/* A build of the library that has only the port and version functions, as
 * an older build lacks the newer ones: the command-line host must name the
 * function it misses instead of failing. */
#include <string.h>

#include "quilvane.h"

QUILVANE_API int QUILVANE_CALL VEK_IniciaPorta(const char* port) {
    (void)port;
    return 1;
}

QUILVANE_API int QUILVANE_CALL VEK_FechaPorta(void) {
    return 1;
}

QUILVANE_API int QUILVANE_CALL VEK_VersaoLib(char* version) {
    memcpy(version, "00.09.00", 9);
    return 1;
}
