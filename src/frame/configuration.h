// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// Sets the library's defaults, then reads "./config.ini": a line holding
// "GeraArqLog" whose value after "=" starts with "1" switches logging on.
void readConfiguration();

}  // namespace quilvane
