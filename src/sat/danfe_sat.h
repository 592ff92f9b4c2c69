// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt extract of a CF-e SAT document: the XML file is loaded, the
// whole receipt is written as printer commands into one command file in the
// temporary directory, and the file is sent to the printer in one call.
// The lines, the lookup and the text rules are the receipt layer's
// (receipt/), shared with the NFC-e.
#pragma once

#include <cstddef>
#include <string>

#include "frame/byte_sink.h"
#include "frame/printers.h"
#include "receipt/line_writer.h"
#include "receipt/paper_layout.h"
#include "receipt/receipt_document.h"
#include "receipt/text_utilities.h"

namespace quilvane {

inline constexpr const char* kSaleKind = "VENDA";
inline constexpr const char* kCancellationKind = "CANCELAMENTO";

// How far a receipt job got.
enum class JobOutcome {
    NotLoaded,  // the XML could not be loaded: nothing was written or sent
    Refused,    // the XML is not the job's document (refusal says why): nothing
                // was written or sent
    NotSent,    // the receipt was built, but its bytes did not reach the printer
    Sent,       // the whole command file went to the printer
};

// One receipt job: created for one export call and destroyed with it. Its
// lines go to the command file.
class TXML2DanfeSAT : public ReceiptDocument, public ReceiptWriter {
  public:
    // Longer values do not fit the fields and are refused.
    static constexpr std::size_t kPathCapacity = 511;

    // Reads the temporary directory and reports it as a diagnostic (report()).
    TXML2DanfeSAT();
    // Destroys the document. The command file is left on disk.
    virtual ~TXML2DanfeSAT();
    TXML2DanfeSAT(const TXML2DanfeSAT&) = delete;
    TXML2DanfeSAT& operator=(const TXML2DanfeSAT&) = delete;

    // ---- Jobs ----------------------------------------------------------------
    // The sale receipt: header, body by receiptType, observations, tax note,
    // footer.
    JobOutcome printSale(const char* xmlPath);
    // The cancellation receipt: the cancellation header and footer only.
    JobOutcome printCancellation(const char* xmlPath);

    // Why the loaded document is not one the job of this kind prints, null
    // when it is: a sale's root has an infCFe child and is not a
    // cancellation's CFeCanc; a cancellation's infCFe names the cancelled
    // sale in its chCanc attribute.
    const char* documentRefusal(const char* kind) const;

    // Loads the XML file into document (one root element, see
    // ReceiptDocument); base is its root's infCFe element. False (and no
    // document) when the file cannot be loaded.
    bool loadDocument(const char* xmlPath);

    // The amount an element text holds, as the receipt shows amounts.
    std::string moneyOf(const std::string& text) const;

    // ---- The command file ------------------------------------------------------
    // The command file's path: tempDir, the separator, fileName; empty when
    // it would not fit.
    std::string outputPath() const;
    // A path in the temporary directory, empty when it would not fit.
    std::string temporaryPath(const char* name) const;
    // Closes the command file, which stays on disk.
    void closeOutput();
    // Closes the command file and deletes it.
    void removeOutput();
    // Creates the command file afresh; true when it is open.
    bool openOutput();
    // Hands the whole command file to the printer in one VEK_ComandoTX call
    // and closes it; the result of that call, 0 when nothing was sent.
    int sendOutput();

    // ---- Lines -----------------------------------------------------------------
    // The columns of the receipt's lines and of its item figures: the
    // printer's (lineColumns, itemLineColumns), as the CF-e has always had
    // them, until a host chooses the paper (LarguraPapel); then those of
    // font B across it, the font the receipt's lines print in.
    static int lineColumns();
    static int itemLineColumns();
    // lineColumns() dashes with normal size.
    void writeSeparator();
    // One receipt line (ReceiptWriter::writeLine). Once a host chose the
    // paper, a text wider than it (its own line ends included) is broken at
    // blanks into lines of its columns: lineColumns(), or half of font A's
    // for double width, which only the trade name at the top takes. Until
    // then every text goes out as it is.
    void writeLine(const std::string& text, unsigned attributes);

    // ---- Sections --------------------------------------------------------------
    void printHeader(const char* kind);
    void printItems();
    void printTotals();
    void printPayments();
    void printObservations();
    void printTaxNote();
    void printFooter(const char* kind);
    // The two CODE128 barcodes of a 44-digit key.
    void printKeyBarcodes(const std::string& key);
    // The QR code of content as raster bands, drawn from the symbol this
    // call encoded; the same image is left in the temporary directory as
    // "qrCodeSAT.bmp" (on printer N "qrCodeSAT_N.bmp"). A code that cannot be made marks the
    // receipt incomplete.
    void printQrCode(const std::string& content);

    TUtilitariosStrings utilities;
    // 1 full receipt (items and payments), 0 summary.
    int receiptType = 1;
    // The command file's stream, which the lines are written to.
    FileSink commandFile;
    // Set when the command file lacks part of the receipt (the QR code
    // could not be made; a failed write marks commandFile): it is not sent.
    bool outputFailed = false;
    // On printer N "impressao_danfe_sat_N.bin", so that printers printing
    // receipts at once never share the file.
    std::string fileName = printerFileName("impressao_danfe_sat.bin");
    std::string tempDir;
    // Set by the cancellation entry: print the test document marker.
    bool testMark = false;
    // Why the last job was Refused, null when it was not.
    const char* refusal = nullptr;
};

// Footer text helpers, each bounded by its capacity.
std::string formatSatNumber(const std::string& serial);
std::string formatDateTime(const std::string& dateTime);
std::string formatAccessKey(const std::string& key);
// The QR content: key|dateTime|total|buyer|signature (signature cut to 344).
std::string qrCodeContent(const std::string& key, const std::string& dateTime,
                          const std::string& total, const std::string& buyer,
                          const std::string& signature);

}  // namespace quilvane
