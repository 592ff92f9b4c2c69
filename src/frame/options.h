// SPDX-License-Identifier: LGPL-2.1-or-later
// Options that hosts set by name: through VEK_DefineOpcao at any time, or as
// "name=value" lines of config.ini at load. Every option is one row of one
// table, so the function, the configuration file and docs/options.md cannot
// disagree about which options exist.
#pragma once

#include <cstddef>

#include "frame/library_state.h"

namespace quilvane {

enum class OptionType {
    Milliseconds,  // a whole number of milliseconds, 0 to 2147483647
    Choice,        // one of the words (or numbers) the option lists
};

struct OptionDefinition {
    const char* name;  // the name VEK_DefineOpcao takes
    OptionType type;
    const char* defaultValue;  // the LibrarySettings default as the option
                               // writes it; the docs write an empty one as
                               // "(empty)"
    const char* configKey;     // the config.ini key that sets it
    // The one place that parses a value and stores it in the library state;
    // false, and nothing stored, for a value the option does not take.
    bool (*read)(LibraryState& state, const char* value);
    // For an option that changes the printer itself: what VEK_DefineOpcao
    // does instead of read while a port is open, sending the new setting at
    // once; false, and nothing stored, when the value is not valid or the
    // write failed. Null for options that apply from the next operation.
    bool (*readOnOpenPort)(LibraryState& state, const char* value);
};

// The table, in the order the docs list it.
const OptionDefinition* optionTable(std::size_t& count);

// The option of that name (exact, case-sensitive), null when none.
const OptionDefinition* findOption(const char* name);

// Sets an option; false when no option has that name or the value is not
// valid for it, and then nothing changes. While a port is open an option
// that changes the printer sends its new setting at once (readOnOpenPort).
bool defineOption(const char* name, const char* value);

// One line of config.ini: "key=value" with blanks allowed around both, the
// line end ignored. A line whose key is an option's sets that option when the
// value is valid; anything else is left alone.
void readOptionLine(const char* line);

// The paper's printable dots (LarguraPapel): 576 on 80 mm paper, 384 on
// 58 mm.
int paperDots();
// Whether a host chose the paper (by VEK_DefineOpcao or config.ini).
bool paperWidthChosen();

// Turns the printer's automatic status back (GS a) on or off, as the option
// StatusAutomatico does; false when the write failed.
bool sendAutomaticStatus(DeviceInterfaceCOM& device, bool enable);

// The type's name as the docs write it ("milliseconds", "choice").
const char* optionTypeName(OptionType type);

}  // namespace quilvane
