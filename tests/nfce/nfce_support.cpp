// SPDX-License-Identifier: LGPL-2.1-or-later
#include "nfce_support.h"

#include <algorithm>

#include "frame/library_state.h"
#include "quilvane.h"
#include "receipt/printer_charset.h"

namespace quilvane::testing {

std::string NfceDocument::nfe() const {
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"" + version +
           "\" Id=\"NFe" + key + "\"><ide>" + ide + "</ide>" + emit + dest + items + total +
           payments + additional + "</infNFe><infNFeSupl><qrCode><![CDATA[" + qrCode +
           "]]></qrCode><urlChave>" + urlChave + "</urlChave></infNFeSupl></NFe>";
}

std::string NfceDocument::xml() const {
    std::string body = authorised ? "<nfeProc versao=\"4.00\" "
                                    "xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
                                        nfe() + protocol + "</nfeProc>"
                                  : nfe();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n";
}

std::string printed(const std::string& utf8) {
    return toCodePage(utf8, 850, utf8.size() + 1);
}

void NfceTest::SetUp() {
    LibraryTest::SetUp();
    device_ = &openRecordingDevice();
}

std::string NfceTest::writeDocument(const std::string& xml, const std::string& name) {
    directory_->write(name, xml);
    return directory_->file(name);
}

int NfceTest::print(const NfceDocument& document, int receiptType) {
    std::string path = writeDocument(document.xml());
    return VEK_ImprimeNFCe(path.c_str(), receiptType);
}

std::vector<std::string> NfceTest::receiptListing() const {
    if (device_->writes.empty()) return {};
    return describe(parseCommandFile(device_->writes[0]));
}

bool containsRun(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
}

}  // namespace quilvane::testing
