// SPDX-License-Identifier: LGPL-2.1-or-later
// The ports subcommand: the ports the library finds on this machine.
#pragma once

#include "session.h"

namespace quilvane::cli {

// Prints each name of the library's port list (VEK_ListaPortas) on a line
// of its own; returns the exit status.
int listPorts(Session& session);

}  // namespace quilvane::cli
