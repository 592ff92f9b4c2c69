// SPDX-License-Identifier: LGPL-2.1-or-later
// Proof of printing: whether the printer has printed everything sent to it
// and is ready, rather than only whether the bytes left the computer.
#pragma once

namespace quilvane {

// The default limit of a confirmation, for a time-out of 0 or less.
constexpr int kDefaultConfirmationMs = 10000;

// 1 when the printer confirms that every byte sent before the call has been
// processed and that it is ready (paper present, cover closed, no error);
// 0 otherwise, the reason said through the diagnostics. Never waits longer
// than timeoutMs (the default for 0 or less) for the printer to catch up,
// plus at most 750 ms for the status after it.
int confirmPrinting(int timeoutMs);

// The check before a confirmed receipt: true when the printer answers its
// status and can print; false, with the reason said, when it cannot (no
// paper, the cover open, an error, a port that carries no answer).
bool readyForConfirmedReceipt();

// A receipt's result with the option ConfirmarImpressao: sent (1) and then
// confirmed within the default limit; without the option, sent unchanged.
int confirmedReceipt(int sent);

// The option StatusAutomatico at an open: GS a sent when it is on; false
// when the write failed.
bool enableAutomaticStatus();

// A new open: what was learnt of the printer before is forgotten.
void forgetPrinterReplies();

}  // namespace quilvane
