// SPDX-License-Identifier: LGPL-2.1-or-later
// The CF-e SAT receipt extract, for a sale and for a cancellation.
#include <cstring>

#include "commands/print_confirmation.h"
#include "frame/call_frame.h"
#include "frame/receipt_input.h"
#include "frame/report.h"
#include "receipt/receipt_closing.h"
#include "sat/danfe_sat.h"

using namespace quilvane;

namespace {

// A path that is no regular file, said why; nothing is opened, written or
// sent for it.
bool refusedInput(const char* xmlPath) {
    const char* refusal = receiptInputRefusal(xmlPath);
    if (refusal) report("CF-e nao impresso: %s\n", refusal);
    return refusal != nullptr;
}

// A job that sent nothing: a document that could not be loaded, or one that
// is not the job's (said why).
bool nothingSent(JobOutcome outcome, const TXML2DanfeSAT& receipt) {
    if (outcome == JobOutcome::Refused) report("CF-e nao impresso: %s\n", receipt.refusal);
    return outcome == JobOutcome::NotLoaded || outcome == JobOutcome::Refused;
}

}  // namespace

QUILVANE_EXPORT(ImprimeSAT, (const char* xmlPath, int receiptType), (xmlPath, receiptType)) {
    return callFrame(
        kExportName, Gate::None,
        [&] {
            LibraryState& state = libraryState();
            report("DLL VEK->Recebido %s\n para imprimir S@T tipo %d \n", xmlPath ? xmlPath : "",
                   receiptType);
            report("DLL VEK valor block: %d\n", state.portClosed);
            if (state.portClosed || refusedInput(xmlPath)) return 0;
            if (state.confirmReceipts && !readyForConfirmedReceipt()) return 0;
            TXML2DanfeSAT receipt;
            receipt.receiptType = receiptType == 'S' || receiptType == 's' ? 0 : 1;
            JobOutcome outcome = receipt.printSale(xmlPath);
            if (nothingSent(outcome, receipt)) return 0;
            return confirmedReceipt(closeReceipt(outcome == JobOutcome::Sent, CutFeed::Receipt));
        },
        "%s, %c", xmlPath, receiptType);
}

QUILVANE_EXPORT(ImprimeSAT_Cancelamento,
                (const char* xmlPath, const char* note, const char* testDocument),
                (xmlPath, note, testDocument)) {
    // note is only recorded in the call log.
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            if (refusedInput(xmlPath)) return 0;
            if (libraryState().confirmReceipts && !readyForConfirmedReceipt()) return 0;
            TXML2DanfeSAT receipt;
            receipt.testMark = testDocument && std::strcmp(testDocument, "N") == 0;
            JobOutcome outcome = receipt.printCancellation(xmlPath);
            if (nothingSent(outcome, receipt)) return 0;
            return confirmedReceipt(closeReceipt(outcome == JobOutcome::Sent, CutFeed::Kept));
        },
        "%s, %s, %s", xmlPath, note, testDocument);
}
