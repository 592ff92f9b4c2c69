// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt job, the element lookup and the command file.
#include "sat/danfe_sat.h"

#include <cstring>
#include <limits>
#include <vector>

#include "frame/report.h"
#include "platform/platform.h"
#include "quilvane.h"

namespace quilvane {
namespace {

// Element names in a path are at most this long.
constexpr std::size_t kComponentCapacity = 99;
// The longest path a message names.
constexpr std::size_t kReportedPath = 1023;

}  // namespace

TXML2DanfeSAT::TXML2DanfeSAT() : tempDir(platform::temporaryDirectory()) {
    report("TempDir Impressoras: %s\n", tempDir.c_str());
}

TXML2DanfeSAT::~TXML2DanfeSAT() {
    // The jobs close the file when they send it; only a job cut short by an
    // error leaves it open, and its stream must not outlive the job.
    if (outputFile) std::fclose(outputFile);
}

namespace {

// tinyxml2 takes several root elements, or none, and text beside the root,
// without an error; a well-formed document has exactly one root element and
// nothing but comments and declarations around it. Several CF-e joined in
// one file are not one receipt, and a file without any is no receipt at all.
bool hasOneRoot(const tinyxml2::XMLDocument& document) {
    int elements = 0;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToText()) return false;
        if (node->ToElement()) ++elements;
    }
    return elements == 1;
}

}  // namespace

bool TXML2DanfeSAT::loadDocument(const char* xmlPath) {
    document = std::make_unique<tinyxml2::XMLDocument>();
    if (!xmlPath || document->LoadFile(xmlPath) != tinyxml2::XML_SUCCESS ||
        document->ErrorID() != 0 || !hasOneRoot(*document)) {
        document.reset();
        return false;
    }
    return true;
}

const char* TXML2DanfeSAT::documentRefusal(const char* kind) const {
    const tinyxml2::XMLElement* root = document ? document->FirstChildElement() : nullptr;
    const tinyxml2::XMLElement* base = root ? root->FirstChildElement("infCFe") : nullptr;
    // Without it every field would print empty on an official-looking
    // receipt: an NFC-e, any other XML.
    if (!base) return "o elemento raiz nao tem infCFe";
    if (std::strcmp(kind, kCancellationKind) != 0) {
        if (std::strcmp(root->Name(), "CFeCanc") == 0) return "e um cancelamento (CFeCanc)";
    } else if (!base->Attribute("chCanc")) {
        return "infCFe sem chCanc: nao e um cancelamento";
    }
    return nullptr;
}

JobOutcome TXML2DanfeSAT::printSale(const char* xmlPath) {
    if (!loadDocument(xmlPath)) return JobOutcome::NotLoaded;
    refusal = documentRefusal(kSaleKind);
    if (refusal) return JobOutcome::Refused;
    removeOutput();
    openOutput();
    printHeader(kSaleKind);
    if (receiptType == 1) {
        printItems();
        printTotals();
        printPayments();
    } else {
        printTotals();
    }
    printObservations();
    printTaxNote();
    printFooter(kSaleKind);
    report("Enviar para impressora...\n");
    return sendOutput() == 1 ? JobOutcome::Sent : JobOutcome::NotSent;
}

JobOutcome TXML2DanfeSAT::printCancellation(const char* xmlPath) {
    if (!loadDocument(xmlPath)) return JobOutcome::NotLoaded;
    refusal = documentRefusal(kCancellationKind);
    if (refusal) return JobOutcome::Refused;
    removeOutput();
    openOutput();
    printHeader(kCancellationKind);
    printFooter(kCancellationKind);
    return sendOutput() == 1 ? JobOutcome::Sent : JobOutcome::NotSent;
}

tinyxml2::XMLElement* TXML2DanfeSAT::findElement(const char* path) const {
    if (!document || !path) return nullptr;
    tinyxml2::XMLElement* root = document->FirstChildElement();
    if (!root) return nullptr;
    tinyxml2::XMLElement* element = root->FirstChildElement("infCFe");
    if (!element || std::strcmp(path, "infCFe") == 0) return element;
    // The document is this object's own: what the lookup finds may be
    // changed through it.
    return const_cast<tinyxml2::XMLElement*>(findBelow(element, path));
}

const tinyxml2::XMLElement* TXML2DanfeSAT::findBelow(const tinyxml2::XMLElement* from,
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

std::string TXML2DanfeSAT::textOf(const tinyxml2::XMLElement* element, std::size_t capacity) {
    const char* text = element ? element->GetText() : nullptr;
    return text ? blankControlBytes(cutText(text, capacity)) : std::string();
}

std::string TXML2DanfeSAT::attributeOf(const tinyxml2::XMLElement* element, const char* name,
                                       std::size_t capacity) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? blankControlBytes(cutText(value, capacity)) : std::string();
}

std::string TXML2DanfeSAT::elementText(const char* path, std::size_t capacity) const {
    return textOf(findElement(path), capacity);
}

std::string TXML2DanfeSAT::baseAttribute(const char* name, std::size_t capacity) const {
    return attributeOf(findElement("infCFe"), name, capacity);
}

std::string TXML2DanfeSAT::moneyOf(const std::string& text) const {
    // Amounts are shown as 32-bit floats, with the rounding that brings.
    return utilities.formatMoney(static_cast<float>(parseDecimal(text)));
}

std::string TXML2DanfeSAT::temporaryPath(const char* name) const {
    std::size_t nameLength = std::strlen(name);
    // A directory or name that does not fit its field names some other
    // place than the one asked for: no file is made at all.
    if (tempDir.size() > kPathCapacity || nameLength > kPathCapacity) return "";
    return tempDir + platform::pathSeparator() + name;
}

std::string TXML2DanfeSAT::outputPath() const {
    return temporaryPath(fileName.c_str());
}

void TXML2DanfeSAT::removeOutput() {
    if (outputFile) {
        std::fclose(outputFile);
        outputFile = nullptr;
    }
    std::string path = outputPath();
    if (!path.empty()) std::remove(path.c_str());
}

bool TXML2DanfeSAT::openOutput() {
    std::string path = outputPath();
    if (outputFile) std::fclose(outputFile);
    outputFile = nullptr;
    // Another job with the same TEMP may make the name anew between this
    // one's removal and creation of it; a few rounds settle that.
    for (int attempt = 0; attempt < 3 && !outputFile && !path.empty(); ++attempt)
        outputFile = platform::createNewFile(path.c_str());
    outputFailed = false;
    if (outputFile) {
        report("Arquivo %s aberto com sucesso. id=%d\n", path.c_str(),
               platform::fileNumber(outputFile));
    } else {
        // A path too long for its field is still named, cut to what the
        // message can hold, so that the reader can tell which one failed.
        std::string named =
            path.empty() ? cutText(tempDir + platform::pathSeparator() + fileName, kReportedPath)
                         : path;
        report("Falha ao abrir arquivo %s para gravacao\n", named.c_str());
    }
    return outputFile != nullptr;
}

int TXML2DanfeSAT::sendOutput() {
    if (fileName.empty()) {
        report("NomeFilePrint : %s\n", fileName.c_str());
        return 0;
    }
    // The file is read back through the stream that wrote it, never by its
    // name again: what goes to the printer is what this job wrote, or
    // nothing.
    std::FILE* file = outputFile;
    outputFile = nullptr;
    if (!file) return 0;
    std::vector<char> bytes;
    bool complete = !outputFailed && std::fflush(file) == 0 && std::ferror(file) == 0 &&
                    std::fseek(file, 0, SEEK_END) == 0;
    long size = complete ? std::ftell(file) : -1;
    if (size < 0 || size > std::numeric_limits<int>::max() - 1 ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        complete = false;
    } else {
        bytes.resize(static_cast<std::size_t>(size) + 1);
        complete = std::fread(bytes.data(), 1, static_cast<std::size_t>(size), file) ==
                   static_cast<std::size_t>(size);
    }
    std::fclose(file);
    // An incomplete receipt is not printed.
    if (!complete) return 0;
    return VEK_ComandoTX(bytes.data(), static_cast<int>(size));
}

}  // namespace quilvane
