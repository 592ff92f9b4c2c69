// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer replies of any content to the identification and status requests.
// The input is split into replies at each 0xFF 0xFE pair.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commands/model_text.h"
#include "fuzz_library.h"
#include "quilvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilvane::fuzzing::FuzzDevice& device = quilvane::fuzzing::openFuzzDevice();
    std::vector<unsigned char> piece;
    for (std::size_t i = 0; i < size; ++i) {
        if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
            device.replies.push_back(piece);
            piece.clear();
            ++i;
        } else {
            piece.push_back(data[i]);
        }
    }
    device.replies.push_back(piece);

    // The buffers are the sizes a host is told to pass; replies beyond them
    // must never be stored.
    char model[51] = {};
    char version[51] = {};
    char date[51] = {};
    VEK_LeModelo(model);
    ZAL_LeModelo(model);
    VEK_LeVersaoFirmware(version);
    VEK_LeDataVersaoFirmware(date);
    char normalised[255] = {};
    std::memcpy(normalised, model, sizeof model - 1);
    quilvane::keepFromUnderscore(normalised);
    quilvane::trimSpaces(normalised);
    VEK_Le_Status();
    VEK_Le_Status_Gaveta();
    return 0;
}
