// SPDX-License-Identifier: LGPL-2.1-or-later
// Setting an option by name (docs/options.md lists them).
#include "frame/call_frame.h"
#include "frame/options.h"

using namespace quilvane;

QUILVANE_EXPORT(DefineOpcao, (const char* name, const char* value), (name, value)) {
    return callFrame(
        kExportName, Gate::None, [&] { return defineOption(name, value) ? 1 : 0; }, "%s, %s", name,
        value);
}
