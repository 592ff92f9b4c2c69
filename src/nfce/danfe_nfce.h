// SPDX-License-Identifier: LGPL-2.1-or-later
// The DANFE NFC-e: the consumer receipt of an NFC-e (model 65 of the NF-e)
// printed from its XML file. The whole receipt is built in memory as printer
// commands, in the divisions of the taxpayer manual, and handed to the
// printer in one call; nothing is written to disk.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sat/text_utilities.h"

namespace quilvane {

inline constexpr const char* kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNfceModel = "65";

// Why a file is not printed.
enum class NfceRefusal {
    None,
    NoFile,        // missing, unreadable or not well-formed
    SeveralRoots,  // more than one element at the top of the document
    NotNfe,        // neither nfeProc nor NFe, or not in the NF-e namespace
    NoInfNFe,      // an NFe without its infNFe
    AnotherModel,  // ide/mod is not 65
};

// The description of a refusal, as reported on standard output.
const char* refusalText(NfceRefusal refusal);

// One receipt: created for one export call and destroyed with it.
class TXML2DanfeNFCe {
  public:
    // Loads and checks the document; None when it is an NFC-e to print.
    NfceRefusal load(const char* xmlPath);
    // Every division in order, into output; needs a loaded document.
    void build();

    // ---- Element lookup --------------------------------------------------------
    // The element at a slash-separated path below from; null when any step is
    // missing (or from is null).
    static const tinyxml2::XMLElement* find(const tinyxml2::XMLElement* from, const char* path);
    // The element's text made printable: trimmed of white space at both ends,
    // every other control character and DEL a blank. Empty when missing.
    static std::string textOf(const tinyxml2::XMLElement* element);
    // raw trimmed and with its control characters replaced, as textOf.
    static std::string printable(const char* raw);
    std::string text(const char* path) const { return textOf(find(infNFe, path)); }

    // ---- Line writer -----------------------------------------------------------
    // Columns of a line with these attributes: lineColumns, half for double
    // width.
    static int columns(unsigned attributes);
    // The attributes, the text in the printer's code page, CR LF, the restore
    // attributes; the text is cut at the line's width, never inside a
    // character.
    void writeLine(const std::string& text, unsigned attributes);
    // The text broken into lines of the width at blanks (inside a word only
    // when the word is wider than the line) and at its own line ends.
    void writeWrapped(const std::string& text, unsigned attributes);
    // Label and value on one line, the value flush right; a label too wide
    // for that goes on lines of its own, then the value.
    void writeLabelled(const std::string& label, const std::string& value, unsigned attributes);
    // lineColumns dashes.
    void writeSeparator();
    // The QR code of content (level M, at least 200 dots wide, at most the
    // paper's 576) as GS v 0 raster bands, centred; nothing but the
    // alignment for an empty content or one no symbol holds.
    void writeQrCode(const std::string& content);

    // ---- Divisions -------------------------------------------------------------
    void printHeader();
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

    TUtilitariosStrings utilities;
    // 1 full DANFE (with the item detail), 0 summary.
    int receiptType = 1;
    std::unique_ptr<tinyxml2::XMLDocument> document;
    const tinyxml2::XMLElement* nfe = nullptr;
    const tinyxml2::XMLElement* infNFe = nullptr;
    // infNFeSupl and protNFe/infProt, null when the document has none.
    const tinyxml2::XMLElement* supplement = nullptr;
    const tinyxml2::XMLElement* protocol = nullptr;
    // The receipt's bytes as the printer receives them.
    std::string output;
};

// The amount of an element text with two decimals and a decimal comma.
std::string nfceMoney(const std::string& text);
// A quantity as written, with a decimal comma and no trailing zeros.
std::string nfceQuantity(const std::string& text);
// yyyy-mm-ddThh:mm:ss[zone] as dd/mm/aaaa hh:mm:ss; any other text unchanged.
std::string nfceDateTime(const std::string& text);
// The 44 digits of the key in eleven groups of four, one blank between.
std::string groupAccessKey(const std::string& digits);
// The label of a tPag payment code; "Outros" for an unknown one.
const char* paymentLabel(const std::string& code);
// text broken into lines of at most width printed characters.
std::vector<std::string> wrapText(const std::string& text, int width);
// text cut to width printed characters, never inside a character.
std::string fitText(const std::string& text, int width);

}  // namespace quilvane
