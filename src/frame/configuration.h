// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>

namespace quilvane {

// Sets the library's defaults, then reads "./config.ini": a line holding
// "GeraArqLog" whose value after "=" starts with "1" switches logging on, and
// a line "name=value" naming an option sets it (frame/options.h). A UTF-8
// byte order mark before the first line is skipped.
void readConfiguration();

// config.ini is read only when it is a regular file, and only its first
// kConfigurationLimit bytes (1 MiB): far more than its one key needs.
inline constexpr long kConfigurationLimit = 1024L * 1024L;

// The longest line config.ini may hold, its line end not counted; a longer
// line is ignored whole, whatever it holds.
inline constexpr std::size_t kLongestConfigurationLine = 511;

}  // namespace quilvane
