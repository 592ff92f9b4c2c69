// SPDX-License-Identifier: LGPL-2.1-or-later
// Character formatting in front of a text.
#include "commands/printer_command.h"
#include "frame/call_frame.h"

using namespace quilvane;

QUILVANE_EXPORT(FormataTX,
                (const char* text, int font, int reserved, int underline, int expanded,
                 int emphasized),
                (text, font, reserved, underline, expanded, emphasized)) {
    auto work = [&] {
        // Each command is its own write; the first that fails ends the call.
        // The formatting stays in force after the text.
        const PrinterCommand* commands[] = {
            font == 2 ? &command::kFontA : &command::kFontB,
            underline == 1 ? &command::kUnderlineOn : &command::kUnderlineOff,
            expanded == 1 ? &command::kSizeDoubleWidth : &command::kSizeNormal,
            expanded == 1 ? &command::kSizeTripleWidth : nullptr,
            emphasized == 1 ? &command::kEmphasisOn : &command::kEmphasisOff,
        };
        for (const PrinterCommand* next : commands)
            if (next && !sendCommand(*next)) return ownResult(0);
        // The text call's own records end this call's log.
        return handedOver(VEK_ImprimeTexto(text));
    };
    return callFrame(kExportName, Gate::Port, work, "%s, %d, %d, %d, %d, %d", text, font, reserved,
                     underline, expanded, emphasized);
}
