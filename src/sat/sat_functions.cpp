// SPDX-License-Identifier: LGPL-2.1-or-later
// The CF-e SAT receipt extract, for a sale and for a cancellation.
#include <cstring>

#include "device/report.h"
#include "frame/call_frame.h"
#include "receipt/receipt_closing.h"
#include "sat/danfe_sat.h"

using namespace quilvane;

QUILVANE_EXPORT(ImprimeSAT, (const char* xmlPath, int receiptType), (xmlPath, receiptType)) {
    return callFrame(
        "ZAL_ImprimeSAT", Gate::None,
        [&] {
            LibraryState& state = libraryState();
            report("DLL VEK->Recebido %s\n para imprimir S@T tipo %d \n", xmlPath ? xmlPath : "",
                   receiptType);
            report("DLL VEK valor block: %d\n", state.portClosed);
            if (state.portClosed) return 0;
            TXML2DanfeSAT receipt;
            receipt.receiptType = receiptType == 'S' || receiptType == 's' ? 0 : 1;
            JobOutcome outcome = receipt.printSale(xmlPath);
            if (outcome == JobOutcome::NotLoaded) return 0;
            return closeReceipt(outcome == JobOutcome::Sent, CutFeed::Receipt);
        },
        "%s, %c", xmlPath, receiptType);
}

QUILVANE_EXPORT(ImprimeSAT_Cancelamento,
                (const char* xmlPath, const char* note, const char* testDocument),
                (xmlPath, note, testDocument)) {
    // note is only recorded in the call log.
    return callFrame(
        "ZAL_ImprimeSAT_Cancelamento", Gate::Port,
        [&] {
            TXML2DanfeSAT receipt;
            receipt.testMark = testDocument && std::strcmp(testDocument, "N") == 0;
            JobOutcome outcome = receipt.printCancellation(xmlPath);
            if (outcome == JobOutcome::NotLoaded) return 0;
            return closeReceipt(outcome == JobOutcome::Sent, CutFeed::Kept);
        },
        "%s, %s, %s", xmlPath, note, testDocument);
}
