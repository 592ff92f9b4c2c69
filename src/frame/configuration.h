#pragma once

namespace quilvane {

// Sets the library's defaults, then reads "./config.ini": a line holding
// "GeraArqLog" whose value after "=" starts with "1" switches logging on, and
// a line "name=value" naming an option sets it (frame/options.h).
void readConfiguration();

}  // namespace quilvane
