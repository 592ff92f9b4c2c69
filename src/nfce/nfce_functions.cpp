// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e, full or summary, from the NFC-e XML file.
#include <climits>

#include "frame/call_frame.h"
#include "frame/receipt_input.h"
#include "frame/report.h"
#include "nfce/danfe_nfce.h"

using namespace quilvane;

namespace {

// ESC ! 0: the default print mode, after the receipt's own attributes.
constexpr char kDefaultPrintMode[] = {0x1B, 0x21, 0x00};

}  // namespace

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
                report("NFC-e nao impressa: %s\n", refusalText(refusal));
                return 0;
            }
            receipt.build();
            if (receipt.output.size() > static_cast<std::size_t>(INT_MAX)) return 0;
            int sent =
                VEK_ComandoTX(receipt.output.data(), static_cast<int>(receipt.output.size()));
            int reset = VEK_ComandoTX(kDefaultPrintMode, 3);
            // The receipt's feed before the cut stays for every later cut, as
            // after the CF-e receipt.
            VEK_LinhasGuilhotina("3");
            int cut = VEK_AcionaGuilhotina(1);
            return sent == 1 && reset == 1 && cut == 1 ? 1 : 0;
        },
        "%s, %c", xmlPath, receiptType);
}
