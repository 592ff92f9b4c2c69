// SPDX-License-Identifier: LGPL-2.1-or-later
// The XML document a receipt is printed from: loaded whole under one rule
// for what a well-formed document is, and read through one element lookup
// below the document's base element (the CF-e's infCFe, the NFC-e's infNFe)
// and one way a text leaves it.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <string>

namespace quilvane {

// What loading a document found.
enum class DocumentLoad {
    Loaded,
    // Missing, unreadable or not well-formed, text beside the root element
    // included: tinyxml2 takes that without an error.
    Unreadable,
    NoRoot,        // only comments and declarations
    SeveralRoots,  // more than one element at the top (several documents joined)
    TooLarge,      // longer than the bound the receipt set, not parsed at all
};

class ReceiptDocument {
  public:
    // Whether the texts are trimmed of white space (blank, tab, CR, LF) at
    // both ends before anything else.
    enum class Blanks { Kept, Trimmed };

    explicit ReceiptDocument(Blanks blanks = Blanks::Kept) : blanks_(blanks) {}

    // Loads the file into document. A well-formed document has exactly one
    // root element and nothing but comments and declarations around it;
    // anything but Loaded leaves no document.
    DocumentLoad loadDocument(const char* xmlPath);
    // The same for a file of at most mostBytes bytes: a longer one is
    // TooLarge, found while reading it (never more than mostBytes + 1 bytes
    // are read) and before any parsing, whose memory grows with the file.
    DocumentLoad loadDocument(const char* xmlPath, std::size_t mostBytes);

    // The element at a slash-separated path below base; null when base is
    // null or any step is missing.
    const tinyxml2::XMLElement* findElement(const char* path) const {
        return findBelow(base, path);
    }
    // The element at a slash-separated path below from; null when from is
    // null or any step is missing (a name longer than 99 bytes matches none).
    static const tinyxml2::XMLElement* findBelow(const tinyxml2::XMLElement* from,
                                                 const char* path);

    // The one way a text leaves the document: the element's text (its first
    // child, when that is a text node), trimmed when the receipt's texts are,
    // at most capacity bytes (never cutting a character), and every control
    // byte (C0 other than LF and CR, and DEL) a blank: texts are data, and a
    // control byte would reach the printer as a command (a cut, a drawer
    // pulse). Empty for a null element or one without text.
    std::string textOf(const tinyxml2::XMLElement* element,
                       std::size_t capacity = std::string::npos) const;
    // An attribute of element the same way; empty when it is missing.
    std::string attributeOf(const tinyxml2::XMLElement* element, const char* name,
                            std::size_t capacity = std::string::npos) const;
    // The text of findElement(path).
    std::string elementText(const char* path, std::size_t capacity = std::string::npos) const {
        return textOf(findElement(path), capacity);
    }

    std::unique_ptr<tinyxml2::XMLDocument> document;
    // The element the paths start from, set by the receipt once the document
    // is loaded; null when the document lacks it.
    const tinyxml2::XMLElement* base = nullptr;

  private:
    std::string printable(const char* raw, std::size_t capacity) const;

    Blanks blanks_;
};

}  // namespace quilvane
