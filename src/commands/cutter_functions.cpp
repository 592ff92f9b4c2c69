// SPDX-License-Identifier: LGPL-2.1-or-later
// The paper cut and its settings.
#include <cstdlib>

#include "commands/printer_command.h"
#include "frame/call_frame.h"

using namespace quilvane;

namespace {
// More than any cutter needs between the last line and the blade.
constexpr int kMaxCutFeedLines = 255;
}  // namespace

QUILVANE_EXPORT(AcionaGuilhotina, (int cutMode), (cutMode)) {
    return callFrame(
        "ZAL_AcionaGuilhotina", Gate::Port,
        [&] {
            LibraryState& state = libraryState();
            if (!state.cutterEnabled) {
                // Nothing is cut, but the receipt is over all the same.
                state.currentDevice->receiptEnded();
                return 1;
            }
            // Feed the last printed line past the blade: cutFeedLines + 1 line
            // ends, none when the setting is negative. A setting past
            // kMaxCutFeedLines feeds as that many; a printer that stopped taking
            // bytes ends the feed at once.
            int lines =
                state.cutFeedLines < kMaxCutFeedLines ? state.cutFeedLines : kMaxCutFeedLines;
            for (int line = 0; line <= lines; ++line) {
                if (state.currentDevice->writeByte(0x0D) != 0 ||
                    state.currentDevice->writeByte(0x0A) != 0)
                    break;
            }
            return sendCommand(cutMode == 1 ? command::kFullCut : command::kPartialCut) ? 1 : 0;
        },
        "%d", cutMode);
}

QUILVANE_EXPORT(LinhasGuilhotina, (const char* feedLines), (feedLines)) {
    return callFrame(
        "ZAL_LinhasGuilhotina", Gate::Port,
        [&] {
            libraryState().cutFeedLines = feedLines ? std::atoi(feedLines) : 0;
            return 1;
        },
        "%s", feedLines);
}

QUILVANE_EXPORT(ConfigurarGuilhotina, (int enable, int feedLines), (enable, feedLines)) {
    return callFrame(
        "ZAL_ConfigurarGuilhotina", Gate::Port,
        [&] {
            libraryState().cutFeedLines = feedLines;
            libraryState().cutterEnabled = enable == 1 ? 1 : 0;
            return 1;
        },
        "%d, %d", enable, feedLines);
}
