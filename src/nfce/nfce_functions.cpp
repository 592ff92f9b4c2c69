// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e, full or summary, from the NFC-e XML file.
#include "commands/print_confirmation.h"
#include "frame/byte_sink.h"
#include "frame/call_frame.h"
#include "frame/receipt_input.h"
#include "frame/report.h"
#include "nfce/danfe_nfce.h"
#include "receipt/receipt_closing.h"

using namespace quilvane;

QUILVANE_EXPORT(ImprimeNFCe, (const char* xmlPath, int receiptType), (xmlPath, receiptType)) {
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            // Nothing is opened but a regular file.
            if (const char* input = receiptInputRefusal(xmlPath)) {
                report("NFC-e nao impressa: %s\n", input);
                return 0;
            }
            TXML2DanfeNFCe receipt;
            receipt.receiptType = receiptType == 'S' || receiptType == 's' ? 0 : 1;
            NfceRefusal refusal = receipt.load(xmlPath);
            if (refusal != NfceRefusal::None) {
                const std::string& detail = receipt.refusalDetail;
                report("NFC-e nao impressa: %s%s%s\n", refusalText(refusal),
                       detail.empty() ? "" : ": ", detail.c_str());
                return 0;
            }
            if (libraryState().confirmReceipts && !readyForConfirmedReceipt()) return 0;
            receipt.build();
            // The whole receipt in one VEK_ComandoTX call, then the closing
            // of every receipt, as after the CF-e sale.
            const std::string& bytes = receipt.output.bytes;
            bool sent = printerSink().write(bytes.data(), bytes.size());
            return confirmedReceipt(closeReceipt(sent, CutFeed::Receipt));
        },
        "%s, %c", xmlPath, receiptType);
}
