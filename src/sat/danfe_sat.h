// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt extract of a CF-e SAT document: the XML file is loaded, the
// whole receipt is written as printer commands into one command file in the
// temporary directory, and the file is sent to the printer in one call.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "sat/text_utilities.h"

namespace quilvane {

// Line attributes: each bit names one printer command (see writeAttributes).
namespace attribute {
inline constexpr unsigned kNormalSize = 0x01;
inline constexpr unsigned kFontB = 0x02;
inline constexpr unsigned kBold = 0x04;
inline constexpr unsigned kDoubleWidth = 0x08;
inline constexpr unsigned kUnderline = 0x10;
inline constexpr unsigned kLeft = 0x40;
inline constexpr unsigned kRight = 0x80;
inline constexpr unsigned kCentred = 0x100;
// What every line ends with: normal size, bold off, left-aligned.
inline constexpr unsigned kRestore = kNormalSize | kLeft;
}  // namespace attribute

inline constexpr const char* kSaleKind = "VENDA";
inline constexpr const char* kCancellationKind = "CANCELAMENTO";

// How far a receipt job got.
enum class JobOutcome {
    NotLoaded,  // the XML could not be loaded: nothing was written or sent
    NotSent,    // the receipt was built, but its bytes did not reach the printer
    Sent,       // the whole command file went to the printer
};

// One receipt job: created for one export call and destroyed with it.
class TXML2DanfeSAT {
  public:
    // A line holds at most kLineBufferSize - 1 text bytes.
    static constexpr std::size_t kLineBufferSize = 1024;
    // Longer values do not fit the fields and are refused.
    static constexpr std::size_t kPathCapacity = 511;

    // Reads the temporary directory and reports it on standard output.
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

    // Loads the XML file into document; false (and no document) when the
    // file is missing, unreadable or not well-formed, a document of several
    // root elements or of none included.
    bool loadDocument(const char* xmlPath);

    // ---- Element lookup --------------------------------------------------------
    // The element at a slash-separated path below the document's infCFe
    // element ("infCFe" itself for that path); null when any step is missing.
    tinyxml2::XMLElement* findElement(const char* path) const;
    // The element at a slash-separated path below from; null when from is
    // null or any step is missing (a name longer than 99 bytes matches none).
    static const tinyxml2::XMLElement* findBelow(const tinyxml2::XMLElement* from,
                                                 const char* path);
    // The text of findElement(path), at most capacity bytes (never cutting a
    // character); empty for a missing element or one without text.
    std::string elementText(const char* path, std::size_t capacity = std::string::npos) const;
    // An attribute of the infCFe element, empty when it is missing.
    std::string baseAttribute(const char* name, std::size_t capacity) const;
    // The one way a text leaves the document: the element's text (its first
    // child, when that is a text node), control bytes blanked, at most
    // capacity bytes; empty for a null element or one without text.
    static std::string textOf(const tinyxml2::XMLElement* element,
                              std::size_t capacity = std::string::npos);
    // An attribute of element the same way; empty when it is missing.
    static std::string attributeOf(const tinyxml2::XMLElement* element, const char* name,
                                   std::size_t capacity = std::string::npos);
    // The amount an element text holds, as the receipt shows amounts.
    std::string moneyOf(const std::string& text) const;

    // ---- The command file ------------------------------------------------------
    // The command file's path: tempDir, the separator, fileName; empty when
    // it would not fit.
    std::string outputPath() const;
    // A path in the temporary directory, empty when it would not fit.
    std::string temporaryPath(const char* name) const;
    // Closes the command file and deletes it.
    void removeOutput();
    // Creates the command file afresh; true when it is open.
    bool openOutput();
    // Hands the whole command file to the printer in one VEK_ComandoTX call
    // and closes it; the result of that call, 0 when nothing was sent.
    int sendOutput();

    // ---- Line writer -----------------------------------------------------------
    // The attribute commands, in their fixed order; bold on or off always.
    void writeAttributes(unsigned attributes);
    // The attributes, the text, CR LF, then the restore attributes.
    void writeLine(const std::string& text, unsigned attributes);
    // lineColumns dashes with normal size.
    void writeSeparator();
    // Appends bytes to the command file; a closed file is reported instead.
    void writeBytes(const void* bytes, std::size_t count);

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
    // "qrCodeSAT.bmp". A code that cannot be made marks the receipt
    // incomplete.
    void printQrCode(const std::string& content);

    TUtilitariosStrings utilities;
    // 1 full receipt (items and payments), 0 summary.
    int receiptType = 1;
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::FILE* outputFile = nullptr;
    // Set when the command file lacks part of the receipt (a write failed,
    // the QR code could not be made): it is not sent.
    bool outputFailed = false;
    std::string fileName = "impressao_danfe_sat.bin";
    std::string tempDir;
    // Set by the cancellation entry: print the test document marker.
    bool testMark = false;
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
