// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the receipt tests: TEMP pointed at the test's directory, CF-e
// documents written for one behaviour each, and the command file read back
// as a listing of lines, barcodes and raster images.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library_fixture.h"
#include "sat/danfe_sat.h"

namespace quilvane::testing {

// Sets an environment variable (or removes it, for nullopt) for the life of
// the object, as the library's run time sees it.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

void setEnvironment(const char* name, const std::optional<std::string>& value);

// A CF-e sale document around the given children of infCFe.
std::string saleDocument(const std::string& infCFeChildren,
                         const std::string& id = "CFe35240112345678000195590000123450000011234567");

// One piece of the command file.
struct ListingEntry {
    enum class Kind { Line, Attributes, Barcode, Raster, Other };
    explicit ListingEntry(Kind k = Kind::Other, unsigned bits = 0, std::string bytes = {})
        : kind(k), attributes(bits), text(std::move(bytes)) {}
    Kind kind;
    unsigned attributes = 0;  // Line and Attributes: the bits their commands select
    std::string text;         // Line: the text bytes; Barcode: the data; Other: the bytes
    std::string command;      // Barcode and Raster: the whole command
    int width = 0;            // Raster: dots across, rows
    int height = 0;
};

// The command file split into entries. A line is one attribute group, its
// text, CR LF and the restore group; anything the parser does not know ends
// the listing with an Other entry holding the rest.
std::vector<ListingEntry> parseCommandFile(const std::string& bytes);

// Lines as "0x104|text", barcodes as "barcode|data", rasters as
// "raster|WxH", lone attribute groups as "attributes|0x100".
std::vector<std::string> describe(const std::vector<ListingEntry>& entries);

// Compares a receipt's command bytes with the golden file at path, and
// checks that every byte of them is a line, a barcode or a raster band.
// With QUILVANE_UPDATE_GOLDEN=1 the file is written anew and the test skipped.
void expectGoldenReceipt(const std::string& sent, const std::string& path);

// The bytes that ReceiptWriter::writeAttributes writes for these bits.
std::string attributeBytes(unsigned attributes);
// The bytes of one receipt line.
std::string lineBytes(const std::string& text, unsigned attributes);

// A loaded library with a recording device, TEMP pointing at the test's
// directory, and a receipt object for the sections.
class ReceiptTest : public LibraryTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes xml to a file of the test directory; its path.
    std::string writeDocument(const std::string& xml, const std::string& name = "cfe.xml");
    // A fresh receipt object with the document loaded and the command file open.
    TXML2DanfeSAT& receiptFor(const std::string& xml);
    // Closes the command file of the receipt and returns its bytes.
    std::string closeAndRead();
    // closeAndRead, described.
    std::vector<std::string> listing();
    std::string commandFilePath() const;
    // Each receipt export (the CF-e sale and cancellation, the NFC-e) refuses
    // what stands at path with 0, sends nothing and says reason on standard
    // output; make puts the thing there anew before each call.
    void expectEveryReceiptRefuses(const std::string& path, const std::string& reason,
                                   const std::function<void()>& make);

    RecordingDevice* device_ = nullptr;
    std::unique_ptr<ScopedEnvironment> temp_;
    std::unique_ptr<TXML2DanfeSAT> receipt_;
};

}  // namespace quilvane::testing
