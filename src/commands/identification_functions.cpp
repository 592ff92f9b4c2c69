// SPDX-License-Identifier: LGPL-2.1-or-later
// The three identification queries: a GS I request, the wait for the reply
// (a fixed time, or with EsperaResposta "curta" until the reply, from its "_"
// to its zero byte, has come), the read of the printer's reply into the
// caller's buffer, then a rewrite of the reply.
#include <cstring>

#include "commands/printer_command.h"
#include "device/reply_wait.h"
#include "frame/call_frame.h"

namespace quilvane {
namespace {

// The reply is stored in at most this many bytes; the caller's buffer holds
// at least one more.
constexpr int kReplyBytes = 50;
constexpr int kReplyWaitMs = 300;

using Rewrite = void (*)(char* reply);

int query(const char* name, const PrinterCommand& request, char* buffer, Rewrite rewrite) {
    auto work = [&] {
        if (!buffer) return 0;
        DeviceInterfaceCOM& device = *libraryState().currentDevice;
        // The short waits end at a reply's zero byte, so the bytes some
        // printers send after it (a line end) come later: what has come of
        // them is thrown away before the request. The fixed waits read them
        // with their reply, as they always did.
        if (libraryState().shortReplyWaits) discardReplies(device);
        if (device.write(request.bytes, request.count) != 0) return 0;
        awaitReply(device, reinterpret_cast<unsigned char*>(buffer), kReplyBytes, kReplyWaitMs,
                   ReplyForm::Identification);
        if (rewrite) rewrite(buffer);
        return 1;
    };
    // The buffer's text as it was before the call, read no further than
    // the reply area in case the host's buffer holds no zero.
    int shown = buffer ? static_cast<int>(boundedLength(buffer, kReplyBytes)) : 0;
    return callFrame(name, Gate::None, work, "%.*s", shown, buffer ? buffer : "");
}

// Some firmware reports its version under an internal name.
void rewriteFirmwareVersion(char* reply) {
    if (boundedLength(reply, kReplyBytes + 1) == 7 && std::memcmp(reply, "_V1.3AC", 7) == 0)
        std::memcpy(reply, "1.0AQ", 6);
}

// A 14-character date reply carries a 4-character lead before the date.
void rewriteFirmwareDate(char* reply) {
    if (boundedLength(reply, kReplyBytes + 1) == 14) std::memmove(reply, reply + 4, 11);
}

// The ZAL_ family shows one model under the name its hosts know it by.
int showModelName(int result, char* model) {
    if (model && boundedLength(model, 10) == 9 && std::memcmp(model, "_GP-80300", 9) == 0)
        std::memcpy(model, "Halvo-90", 9);
    return result;
}

}  // namespace

}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT_TWIN(LeModelo, (char* model), (model), showModelName) {
    return query(kExportName, command::kModelQuery, model, nullptr);
}

QUILVANE_EXPORT(LeVersaoFirmware, (char* firmwareVersion), (firmwareVersion)) {
    return query(kExportName, command::kFirmwareVersionQuery, firmwareVersion,
                 rewriteFirmwareVersion);
}

QUILVANE_EXPORT(LeDataVersaoFirmware, (char* firmwareDate), (firmwareDate)) {
    return query(kExportName, command::kFirmwareDateQuery, firmwareDate, rewriteFirmwareDate);
}
