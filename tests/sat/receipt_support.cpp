// SPDX-License-Identifier: LGPL-2.1-or-later
#include "receipt_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "quilvane.h"

namespace quilvane::testing {

void expectGoldenReceipt(const std::string& sent, const std::string& path) {
    const char* update = std::getenv("QUILVANE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << sent;
        GTEST_SKIP() << "wrote " << path;
    }
    std::string kept = readFile(path);
    ASSERT_FALSE(kept.empty()) << path;
    EXPECT_TRUE(sent == kept) << "the receipt differs from " << path << " (" << sent.size()
                              << " bytes sent, " << kept.size() << " kept)";
    for (const std::string& entry : describe(parseCommandFile(sent)))
        EXPECT_NE(entry.rfind("other|", 0), 0u) << entry;
}

void setEnvironment(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // The run time's own copy of the environment, which getenv reads; an
    // empty value removes the variable.
    std::string assignment = std::string(name) + "=" + value.value_or("");
    ::_putenv(assignment.c_str());
#else
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    setEnvironment(name_.c_str(), previous_);
}

std::string saleDocument(const std::string& infCFeChildren, const std::string& id) {
    return "<?xml version=\"1.0\"?>\n<CFe><infCFe Id=\"" + id + "\" versao=\"0.08\">" +
           infCFeChildren + "</infCFe></CFe>\n";
}

namespace {

bool has(const std::string& b, std::size_t at, const char* bytes, std::size_t count) {
    return at + count <= b.size() && b.compare(at, count, bytes, count) == 0;
}

// One ReceiptWriter::writeAttributes group: the commands before bold, bold itself (always
// there), the commands after it.
bool parseGroup(const std::string& b, std::size_t& at, unsigned& bits) {
    std::size_t i = at;
    bits = 0;
    if (has(b, i, "\x1D\x21\x00", 3)) bits |= 0x01, i += 3;
    if (has(b, i, "\x1B\x4D\x00", 3)) bits |= 0x20, i += 3;
    if (has(b, i, "\x1B\x4D\x01", 3)) bits |= 0x02, i += 3;
    if (has(b, i, "\x1B\x45\x01", 3)) {
        bits |= 0x04;
    } else if (!has(b, i, "\x1B\x45\x00", 3)) {
        return false;
    }
    i += 3;
    if (has(b, i, "\x1D\x21\x10", 3)) bits |= 0x08, i += 3;
    if (has(b, i, "\x1B\x2D\x02", 3)) bits |= 0x10, i += 3;
    if (has(b, i, "\x1B\x61\x01", 3)) bits |= 0x100, i += 3;
    if (has(b, i, "\x1B\x61\x00", 3)) bits |= 0x40, i += 3;
    if (has(b, i, "\x1B\x61\x02", 3)) bits |= 0x80, i += 3;
    at = i;
    return true;
}

bool parseBarcode(const std::string& b, std::size_t& at, ListingEntry& entry) {
    std::size_t i = at;
    for (;;) {
        if (i + 3 > b.size() || b[i] != '\x1D') return false;
        char c = b[i + 1];
        if (c == 0x48 || c == 0x66 || c == 0x68 || c == 0x77) {
            i += 3;
        } else if (c == 0x4C) {
            i += 4;
        } else {
            break;
        }
    }
    if (!has(b, i, "\x1D\x6B\x49", 3) || i + 4 > b.size()) return false;
    std::size_t count = static_cast<unsigned char>(b[i + 3]);
    std::size_t data = i + 4;
    if (data + count + 1 > b.size() || b[data + count] != '\0') return false;
    entry = ListingEntry(ListingEntry::Kind::Barcode);
    entry.text = b.substr(data, count);
    entry.command = b.substr(at, data + count + 1 - at);
    at = data + count + 1;
    return true;
}

bool parseRaster(const std::string& b, std::size_t& at, ListingEntry& entry) {
    if (!has(b, at, "\x1D\x76\x30", 3) || at + 8 > b.size()) return false;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(b[at + k]); };
    int width = byte(4) + 256 * byte(5);
    int height = byte(6) + 256 * byte(7);
    std::size_t end = at + 8 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (end > b.size()) return false;
    entry = ListingEntry(ListingEntry::Kind::Raster);
    entry.width = width;
    entry.height = height;
    entry.command = b.substr(at, end - at);
    at = end;
    return true;
}

const char kRestore[] = "\x1D\x21\x00\x1B\x45\x00\x1B\x61\x00";

}  // namespace

std::vector<ListingEntry> parseCommandFile(const std::string& b) {
    std::vector<ListingEntry> entries;
    std::size_t at = 0;
    while (at < b.size()) {
        ListingEntry entry;
        unsigned bits = 0;
        std::size_t next = at;
        if (parseGroup(b, next, bits)) {
            if (next < b.size() && (b[next] == '\x1B' || b[next] == '\x1D')) {
                entries.push_back(ListingEntry(ListingEntry::Kind::Attributes, bits));
                at = next;
                continue;
            }
            std::size_t end = b.find("\r\n", next);
            if (end != std::string::npos && has(b, end + 2, kRestore, 9)) {
                entry = ListingEntry(ListingEntry::Kind::Line, bits, b.substr(next, end - next));
                entries.push_back(entry);
                at = end + 2 + 9;
                continue;
            }
        } else if (parseBarcode(b, next, entry) || parseRaster(b, next, entry)) {
            entries.push_back(entry);
            at = next;
            continue;
        }
        entries.push_back(ListingEntry(ListingEntry::Kind::Other, 0, b.substr(at)));
        break;
    }
    return entries;
}

std::vector<std::string> describe(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> lines;
    for (const ListingEntry& entry : entries) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "0x%02X", entry.attributes);
        switch (entry.kind) {
            case ListingEntry::Kind::Line:
                lines.push_back(std::string(bits) + "|" + entry.text);
                break;
            case ListingEntry::Kind::Attributes:
                lines.push_back(std::string("attributes|") + bits);
                break;
            case ListingEntry::Kind::Barcode:
                lines.push_back("barcode|" + entry.text);
                break;
            case ListingEntry::Kind::Raster:
                lines.push_back("raster|" + std::to_string(entry.width) + "x" +
                                std::to_string(entry.height));
                break;
            case ListingEntry::Kind::Other:
                lines.push_back("other|" + entry.text);
                break;
        }
    }
    return lines;
}

std::string attributeBytes(unsigned a) {
    std::string out;
    if (a & 0x01) out += std::string("\x1D\x21\x00", 3);
    if (a & 0x20) out += std::string("\x1B\x4D\x00", 3);
    if (a & 0x02) out += "\x1B\x4D\x01";
    out += (a & 0x04) ? std::string("\x1B\x45\x01") : std::string("\x1B\x45\x00", 3);
    if (a & 0x08) out += "\x1D\x21\x10";
    if (a & 0x10) out += "\x1B\x2D\x02";
    if (a & 0x100) out += "\x1B\x61\x01";
    if (a & 0x40) out += std::string("\x1B\x61\x00", 3);
    if (a & 0x80) out += "\x1B\x61\x02";
    return out;
}

std::string lineBytes(const std::string& text, unsigned attributes) {
    return attributeBytes(attributes) + text + "\r\n" + attributeBytes(0x41);
}

void ReceiptTest::SetUp() {
    LibraryTest::SetUp();
    temp_ = std::make_unique<ScopedEnvironment>("TEMP", directory_->path());
    device_ = &openRecordingDevice();
}

void ReceiptTest::TearDown() {
    receipt_.reset();
    temp_.reset();
    LibraryTest::TearDown();
}

void ReceiptTest::expectEveryReceiptRefuses(const std::string& path, const std::string& reason,
                                            const std::function<void()>& make) {
    const struct {
        const char* name;
        std::function<int()> print;
        std::string message;
    } receipts[] = {
        {"sale", [&] { return VEK_ImprimeSAT(path.c_str(), 'F'); }, "CF-e nao impresso: "},
        {"cancellation", [&] { return VEK_ImprimeSAT_Cancelamento(path.c_str(), "", ""); },
         "CF-e nao impresso: "},
        {"NFC-e", [&] { return VEK_ImprimeNFCe(path.c_str(), 'F'); }, "NFC-e nao impressa: "},
    };
    for (const auto& receipt : receipts) {
        make();
        StdoutCapture output;
        EXPECT_EQ(receipt.print(), 0) << receipt.name;
        EXPECT_NE(output.text().find(receipt.message + reason + "\n"), std::string::npos)
            << receipt.name;
    }
    EXPECT_TRUE(device_->writes.empty());
    // Refused before the receipt was begun: no command file was made.
    EXPECT_FALSE(std::filesystem::exists(commandFilePath()));
}

std::string ReceiptTest::writeDocument(const std::string& xml, const std::string& name) {
    directory_->write(name, xml);
    return directory_->file(name);
}

TXML2DanfeSAT& ReceiptTest::receiptFor(const std::string& xml) {
    std::string path = writeDocument(xml);
    receipt_ = std::make_unique<TXML2DanfeSAT>();
    EXPECT_TRUE(receipt_->loadDocument(path.c_str()));
    EXPECT_TRUE(receipt_->openOutput());
    return *receipt_;
}

std::string ReceiptTest::closeAndRead() {
    if (receipt_) receipt_->closeOutput();
    return readFile(commandFilePath());
}

std::vector<std::string> ReceiptTest::listing() {
    return describe(parseCommandFile(closeAndRead()));
}

std::string ReceiptTest::commandFilePath() const {
    return directory_->file("impressao_danfe_sat.bin");
}

}  // namespace quilvane::testing
