// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace quilvane {

// Sets the library's defaults, then reads "./config.ini": a line holding
// "GeraArqLog" whose value after "=" starts with "1" switches logging on, and
// a line "name=value" naming an option sets it (frame/options.h).
void readConfiguration();

// config.ini is read only when it is a regular file, and only its first
// kConfigurationLimit bytes (1 MiB): far more than its one key needs.
inline constexpr long kConfigurationLimit = 1024L * 1024L;

}  // namespace quilvane
