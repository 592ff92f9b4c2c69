// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt/receipt_document.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "receipt/text_utilities.h"

namespace quilvane {
namespace {

// Element names in a path are at most this long.
constexpr std::size_t kComponentCapacity = 99;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// tinyxml2 takes several root elements, or none, and text beside the root,
// without an error.
DocumentLoad shapeOf(const tinyxml2::XMLDocument& document) {
    int elements = 0;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToText()) return DocumentLoad::Unreadable;
        if (node->ToElement()) ++elements;
    }
    if (elements == 0) return DocumentLoad::NoRoot;
    return elements == 1 ? DocumentLoad::Loaded : DocumentLoad::SeveralRoots;
}

}  // namespace

DocumentLoad ReceiptDocument::loadDocument(const char* xmlPath) {
    base = nullptr;
    document = std::make_unique<tinyxml2::XMLDocument>();
    DocumentLoad load = DocumentLoad::Unreadable;
    if (xmlPath && document->LoadFile(xmlPath) == tinyxml2::XML_SUCCESS && document->ErrorID() == 0)
        load = shapeOf(*document);
    if (load != DocumentLoad::Loaded) document.reset();
    return load;
}

DocumentLoad ReceiptDocument::loadDocument(const char* xmlPath, std::size_t mostBytes) {
    base = nullptr;
    document.reset();
    if (!xmlPath) return DocumentLoad::Unreadable;
    std::FILE* file = std::fopen(xmlPath, "rb");
    if (!file) return DocumentLoad::Unreadable;
    std::vector<char> bytes;
    char chunk[65536];
    bool failed = false;
    while (bytes.size() <= mostBytes) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) return DocumentLoad::Unreadable;
    if (bytes.size() > mostBytes) return DocumentLoad::TooLarge;
    document = std::make_unique<tinyxml2::XMLDocument>();
    DocumentLoad load = DocumentLoad::Unreadable;
    // An empty file is no document, as LoadFile has it.
    if (!bytes.empty() && document->Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS &&
        document->ErrorID() == 0)
        load = shapeOf(*document);
    if (load != DocumentLoad::Loaded) document.reset();
    return load;
}

const tinyxml2::XMLElement* ReceiptDocument::findBelow(const tinyxml2::XMLElement* from,
                                                       const char* path) {
    if (!from || !path) return nullptr;
    const tinyxml2::XMLElement* element = from;
    const char* component = path;
    for (;;) {
        const char* slash = std::strchr(component, '/');
        std::size_t length =
            slash ? static_cast<std::size_t>(slash - component) : std::strlen(component);
        if (length > kComponentCapacity) return nullptr;
        std::string name(component, length);
        element = element->FirstChildElement(name.c_str());
        if (!element || !slash) return element;
        component = slash + 1;
    }
}

std::string ReceiptDocument::printable(const char* raw, std::size_t capacity) const {
    if (!raw) return std::string();
    std::size_t first = 0, last = std::strlen(raw);
    if (blanks_ == Blanks::Trimmed) {
        while (first < last && isBlank(raw[first])) ++first;
        while (last > first && isBlank(raw[last - 1])) --last;
    }
    return blankControlBytes(cutText(std::string(raw + first, last - first), capacity));
}

std::string ReceiptDocument::textOf(const tinyxml2::XMLElement* element,
                                    std::size_t capacity) const {
    return printable(element ? element->GetText() : nullptr, capacity);
}

std::string ReceiptDocument::attributeOf(const tinyxml2::XMLElement* element, const char* name,
                                         std::size_t capacity) const {
    return printable(element ? element->Attribute(name) : nullptr, capacity);
}

}  // namespace quilvane
