// SPDX-License-Identifier: LGPL-2.1-or-later
// The daily call log: "quilvane_dd_mm_yyyy.log" in the current directory,
// one record per line text, each after the local date and time.
#pragma once

#include <string>

namespace quilvane {

// The call log's switch, the process's for every printer: set by config.ini
// at load and by VEK_HabilitarLog at any time.
bool logEnabled();
void setLogEnabled(bool enabled);

// Appends one record when logging is on; a file that cannot be opened drops
// the record silently.
void logWrite(const std::string& line);
// Logs "Funcao: <name>, Retorno: <result>" and returns the result.
int logReturn(const char* name, int result);

// The log file name for a day.
std::string logFileName(int day, int month, int year);

}  // namespace quilvane
