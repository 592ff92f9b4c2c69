// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt job and the command file.
#include "sat/danfe_sat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/library_state.h"
#include "frame/report.h"
#include "platform/platform.h"
#include "quilvane.h"

namespace quilvane {
namespace {

// The longest path a message names.
constexpr std::size_t kReportedPath = 1023;

}  // namespace

TXML2DanfeSAT::TXML2DanfeSAT()
    : ReceiptWriter(commandFile), tempDir(platform::temporaryDirectory()) {
    report("TempDir Impressoras: %s\n", tempDir.c_str());
}

TXML2DanfeSAT::~TXML2DanfeSAT() {
    // The jobs close the file when they send it; only a job cut short by an
    // error leaves it open, and its stream must not outlive the job.
    closeOutput();
}

bool TXML2DanfeSAT::loadDocument(const char* xmlPath) {
    if (ReceiptDocument::loadDocument(xmlPath) != DocumentLoad::Loaded) return false;
    // Below whatever root: a cancellation's is CFeCanc.
    base = document->RootElement()->FirstChildElement("infCFe");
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

std::string TXML2DanfeSAT::moneyOf(const std::string& text) const {
    // Amounts are shown as 32-bit floats, with the rounding that brings.
    return utilities.formatMoney(static_cast<float>(parseDecimal(text)));
}

int TXML2DanfeSAT::lineColumns() {
    return paperWidthChosen() ? paperColumns(PaperFont::B) : libraryState().lineColumns;
}

int TXML2DanfeSAT::itemLineColumns() {
    return paperWidthChosen() ? paperColumns(PaperFont::B) : libraryState().itemLineColumns;
}

void TXML2DanfeSAT::writeLine(const std::string& text, unsigned attributes) {
    if (!paperWidthChosen()) return ReceiptWriter::writeLine(text, attributes);
    int width = attributes & attribute::kDoubleWidth ? paperColumns(PaperFont::A) / 2
                                                     : std::max(lineColumns(), 1);
    if (printedWidth(text) <= static_cast<std::size_t>(width) &&
        text.find('\n') == std::string::npos)
        return ReceiptWriter::writeLine(text, attributes);
    for (const std::string& line : wrapText(text, width))
        ReceiptWriter::writeLine(line, attributes);
}

void TXML2DanfeSAT::writeSeparator() {
    int columns = std::max(lineColumns(), 0);
    writeLine(std::string(static_cast<std::size_t>(columns), '-'), attribute::kNormalSize);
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

void TXML2DanfeSAT::closeOutput() {
    if (commandFile.stream()) std::fclose(commandFile.stream());
    commandFile.setStream(nullptr);
}

void TXML2DanfeSAT::removeOutput() {
    closeOutput();
    std::string path = outputPath();
    if (!path.empty()) std::remove(path.c_str());
}

bool TXML2DanfeSAT::openOutput() {
    std::string path = outputPath();
    closeOutput();
    std::FILE* file = nullptr;
    // Another job with the same TEMP may make the name anew between this
    // one's removal and creation of it; a few rounds settle that.
    for (int attempt = 0; attempt < 3 && !file && !path.empty(); ++attempt)
        file = platform::createNewFile(path.c_str());
    commandFile.setStream(file);
    outputFailed = false;
    if (file) {
        report("Arquivo %s aberto com sucesso. id=%d\n", path.c_str(), platform::fileNumber(file));
    } else {
        // A path too long for its field is still named, cut to what the
        // message can hold, so that the reader can tell which one failed.
        std::string named =
            path.empty() ? cutText(tempDir + platform::pathSeparator() + fileName, kReportedPath)
                         : path;
        report("Falha ao abrir arquivo %s para gravacao\n", named.c_str());
    }
    return file != nullptr;
}

int TXML2DanfeSAT::sendOutput() {
    if (fileName.empty()) {
        report("NomeFilePrint : %s\n", fileName.c_str());
        return 0;
    }
    // The file is read back through the stream that wrote it, never by its
    // name again: what goes to the printer is what this job wrote, or
    // nothing.
    std::FILE* file = commandFile.stream();
    bool complete = !outputFailed && !commandFile.failed();
    commandFile.setStream(nullptr);
    if (!file) return 0;
    std::vector<char> bytes;
    complete = complete && std::fflush(file) == 0 && std::ferror(file) == 0 &&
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
