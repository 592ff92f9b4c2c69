// SPDX-License-Identifier: LGPL-2.1-or-later
/* A build of the library whose port list is the text of the environment
 * variable QUILVANE_TEST_PORTS, so that the command-line host's ports can be
 * tested without this machine's devices. It answers as the library does: 1
 * when the list fits in size bytes, else 0 and an empty text. */
#include <stdlib.h>
#include <string.h>

#include "quilvane.h"

QUILVANE_API int QUILVANE_CALL VEK_ListaPortas(char* list, int size) {
    const char* ports = getenv("QUILVANE_TEST_PORTS");
    size_t length = ports ? strlen(ports) : 0;
    if (!list || size <= 0) return 0;
    list[0] = '\0';
    if (length >= (size_t)size) return 0;
    if (ports) memcpy(list, ports, length + 1);
    return 1;
}
