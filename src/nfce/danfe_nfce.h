// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e: the consumer receipt of an NFC-e (model 65 of the NF-e)
// printed from its XML file. The whole receipt is built in memory as printer
// commands, in the divisions of the taxpayer manual, and handed to the
// printer in one call; nothing is written to disk. The lines, the lookup and
// the text rules are the receipt layer's (receipt/), shared with the CF-e.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "frame/byte_sink.h"
#include "images/qr_code_bitmap.h"
#include "nfce/nfce_amounts.h"
#include "receipt/line_writer.h"
#include "receipt/paper_layout.h"
#include "receipt/receipt_document.h"
#include "receipt/text_utilities.h"

namespace quilvane {

inline constexpr const char* kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNfceModel = "65";
// The largest file printed: far above any real NFC-e (a few hundred items
// take well under 1 MiB), and it keeps the parsed document's memory bounded.
inline constexpr std::size_t kMostNfceBytes = 16u << 20;

// Why a file is not printed.
enum class NfceRefusal {
    None,
    NoFile,        // missing, unreadable or not well-formed
    SeveralRoots,  // more than one element at the top of the document
    NotNfe,        // neither nfeProc nor NFe, or not in the NF-e namespace
    NoInfNFe,      // an NFe without its infNFe
    AnotherModel,  // ide/mod is not 65
    TooLarge,      // longer than kMostNfceBytes
    NoKey,         // no infNFe Id of "NFe" and the 44 digits of the key
    NoQrCode,      // no infNFeSupl/qrCode
    QrCodeFailed,  // a qrCode no QR code symbol holds
    Denied,        // a protocol denying the use (the detail names cStat and xMotivo)
    BadAmount,     // an amount that is no decimal number of its form (the detail names it)
};

// The description of a refusal, as the diagnostic (report()) gives it.
const char* refusalText(NfceRefusal refusal);

// One receipt: created for one export call and destroyed with it. Its texts
// are trimmed of white space at both ends; its lines go to output.
class TXML2DanfeNFCe : public ReceiptDocument, public ReceiptWriter {
  public:
    TXML2DanfeNFCe() : ReceiptDocument(Blanks::Trimmed), ReceiptWriter(output) {}
    TXML2DanfeNFCe(const TXML2DanfeNFCe&) = delete;
    TXML2DanfeNFCe& operator=(const TXML2DanfeNFCe&) = delete;

    // Loads and checks the document; None when it is an NFC-e to print.
    // base is then its infNFe element.
    NfceRefusal load(const char* xmlPath);
    // What the refusal of the last load is about ("vNF: nan"); empty when
    // the reason says it all.
    std::string refusalDetail;
    // Every division in order, into output; needs a loaded document.
    void build();

    // ---- Lines -----------------------------------------------------------------
    // Columns of a line with these attributes: those of its font across the
    // paper (paperColumns), half for double width.
    static int columns(unsigned attributes);
    // The fonts of the receipt's parts on this paper and printer (see
    // docs/nfce.md): font A for the texts on both papers, and for the rows
    // of figures on 80 mm; font B for those rows on 58 mm and for the URL,
    // the access key and the taxes line; font B for everything on a printer
    // of 64 columns.
    void chooseFonts();
    // One printed line (ReceiptWriter::writeLine): the text cut at the line's
    // width, never inside a character, its line ends blanks.
    void writeLine(const std::string& text, unsigned attributes);
    // The text broken into lines of the width at blanks (inside a word only
    // when the word is wider than the line), or also at separators, and at
    // its own line ends.
    void writeWrapped(const std::string& text, unsigned attributes,
                      LineBreaks breaks = LineBreaks::Blanks);
    // Label and value on one line, the value flush right; a label too wide
    // for that goes on lines of its own, then the value.
    void writeLabelled(const std::string& label, const std::string& value, unsigned attributes);
    // A rule of dashes across the paper, in the figures' font.
    void writeSeparator();
    // The symbol drawn by load() as GS v 0 raster bands, centred.
    void writeQrCode();

    // ---- Divisions -------------------------------------------------------------
    void printHeader();
    void printContingency();
    void printTitle();
    void printItems();
    void printTotals();
    void printPayments();
    void printFiscalMessage();
    void printAccessKey();
    void printConsumer();
    void printIdentification();
    void printQrCode();
    void printTaxesAndMessage();

    // The receipt's bytes as the printer receives them.
    MemorySink output;
    TUtilitariosStrings utilities;
    // 1 full DANFE (with the item detail), 0 summary.
    int receiptType = 1;
    const tinyxml2::XMLElement* nfe = nullptr;
    // infNFeSupl and protNFe/infProt, null when the document has none.
    const tinyxml2::XMLElement* supplement = nullptr;
    const tinyxml2::XMLElement* protocol = nullptr;
    // Whether protocol authorises the use (cStat 100 or 150).
    bool authorised = false;
    // The QR code of infNFeSupl/qrCode (level M, at least 200 dots wide, at
    // most the paper's dots), drawn while loading: a document without it is
    // not printed.
    QrCodeImage qrCode;
    // The fonts chooseFonts picked: of the texts (headings, issuer,
    // consumer, identification), of the rows of figures (items, totals,
    // payments, the taxpayer's message) and of the URL, the key and the
    // taxes line.
    unsigned textFont = attribute::kFontA;
    unsigned figureFont = attribute::kFontA;
    unsigned fineFont = attribute::kFontB;

  private:
    unsigned figures() const { return figureFont; }
    unsigned boldFigures() const { return figureFont | attribute::kBold; }
    unsigned centred() const { return textFont | attribute::kCentred; }
    unsigned boldCentred() const { return textFont | attribute::kBold | attribute::kCentred; }
    unsigned large() const { return textFont | attribute::kDoubleWidth | attribute::kCentred; }
    unsigned fineCentred() const { return fineFont | attribute::kCentred; }
    NfceRefusal checkAmounts();
    NfceRefusal checkProtocol();
};

// The amount of an element text as formatCents shows it.
std::string nfceMoney(const std::string& text);
// yyyy-mm-ddThh:mm:ss[zone] as dd/mm/aaaa hh:mm:ss; any other text unchanged.
std::string nfceDateTime(const std::string& text);
// The 44 digits of the key in eleven groups of four, one blank between.
std::string groupAccessKey(const std::string& digits);
// The label of a tPag payment code; "Outros" for an unknown one.
const char* paymentLabel(const std::string& code);
// The QR code image centred in a white square of the side its raster bands
// are packed to (a multiple of 32 dots): the printer centres the packed
// width, so the symbol's own margins are then equal to within one dot.
QrCodeImage centredInBands(const QrCodeImage& image);

}  // namespace quilvane
