// SPDX-License-Identifier: LGPL-2.1-or-later
#include "symbols.h"

#include <qrencode.h>
#include <zint.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "gs1_digits.h"

namespace quilvane::vprinter {

namespace {

// The GS k functions: their numbers in both forms, the data the printer
// takes, and the encoder that draws them. Data of the full length carries
// its own check digit, which the encoder verifies.
struct LinearType {
    int m;        // zero-terminated form
    int counted;  // counted form
    const char* name;
    int minLength;
    int maxLength;
    const char* characters;  // the bytes allowed, or null for any
    int zint;                // encoder symbology for data without a check digit
    int zintFull;            // encoder symbology for data with one
    int fullLength;          // length of data with its check digit; 0 for none
};

constexpr const char* kDigits = "0123456789";

constexpr LinearType kLinearTypes[] = {
    {0, 65, "UPC-A", 11, 12, kDigits, BARCODE_UPCA, BARCODE_UPCA_CHK, 12},
    // 6 to 8 digits in its own form, 11 or 12 in its UPC-A form (see gs1::upcEOf).
    {1, 66, "UPC-E", 6, 12, kDigits, BARCODE_UPCE, BARCODE_UPCE_CHK, 8},
    {2, 67, "EAN13", 12, 13, kDigits, BARCODE_EANX, BARCODE_EANX_CHK, 13},
    {3, 68, "EAN8", 7, 8, kDigits, BARCODE_EANX, BARCODE_EANX_CHK, 8},
    {4, 69, "CODE39", 1, 255, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./", BARCODE_CODE39,
     BARCODE_CODE39, 0},
    {5, 70, "ITF", 2, 255, kDigits, BARCODE_C25INTER, BARCODE_C25INTER, 0},
    {6, 71, "CODABAR", 3, 255, "0123456789ABCDabcd$+-./:", BARCODE_CODABAR, BARCODE_CODABAR, 0},
    // Bytes 00 to 7F.
    {-1, 72, "CODE93", 1, 255, nullptr, BARCODE_CODE93, BARCODE_CODE93, 0},
    {-1, 73, "CODE128", 2, 255, nullptr, BARCODE_CODE128, BARCODE_CODE128, 0},
};

const LinearType* linearType(int m) {
    for (const LinearType& type : kLinearTypes)
        if (type.m == m || type.counted == m) return &type;
    return nullptr;
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Reads the encoder's module grid: one row per symbol row.
Bitmap zintModules(const zint_symbol& symbol) {
    Bitmap grid(symbol.width, symbol.rows);
    for (int y = 0; y < symbol.rows; ++y)
        for (int x = 0; x < symbol.width; ++x)
            grid.set(x, y, (symbol.encoded_data[y][x >> 3] >> (x & 7)) & 1);
    return grid;
}

Symbol runZint(int symbology, const std::string& data, const char* name,
               void (*configure)(zint_symbol&, const void*) = nullptr,
               const void* options = nullptr) {
    Symbol result;
    result.name = name;
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = "encoder unavailable";
        return result;
    }
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    if (configure) configure(*symbol, options);
    int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                 static_cast<int>(data.size()));
    if (status >= ZINT_ERROR) {
        result.error = symbol->errtxt;
        return result;
    }
    result.modules = zintModules(*symbol);
    result.readable = reinterpret_cast<const char*>(symbol->text);
    return result;
}

// The content of ESC/POS CODE128 data: the selectors resolved, code set C
// pairs written as digits; error set when the data cannot be decoded.
std::string decodeCode128(const std::string& data, std::string* error) {
    std::string content;
    char set = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c == '{' && i + 1 < data.size()) {
            char next = data[i + 1];
            if (next == 'A' || next == 'B' || next == 'C') {
                set = next;
                ++i;
                continue;
            }
            if (next == '{' && set != 0 && set != 'C') {
                content += '{';
                ++i;
                continue;
            }
            if (next == 'S' || next == '1' || next == '2' || next == '3' || next == '4') {
                *error = "CODE128 shift and function characters are not drawn";
                return "";
            }
        }
        if (set == 0) {
            *error = "CODE128 data must start with a code set ({A, {B or {C)";
            return "";
        }
        if (set == 'C') {
            if (c > 99) {
                *error = "CODE128 code set C takes values 0 to 99";
                return "";
            }
            content += static_cast<char>('0' + c / 10);
            content += static_cast<char>('0' + c % 10);
        } else if (set == 'A') {
            if (c > 95) {
                *error = "CODE128 code set A takes bytes 00 to 5F";
                return "";
            }
            content += static_cast<char>(c);
        } else {
            if (c < 32 || c > 127) {
                *error = "CODE128 code set B takes bytes 20 to 7F";
                return "";
            }
            content += static_cast<char>(c);
        }
    }
    if (content.empty()) *error = "CODE128 without data";
    return content;
}

// Checks the check digit of data in its full form; the reason when it is wrong.
std::string checkDigitError(const std::string& name, const std::string& data,
                            const std::string& withoutCheck) {
    char expected = gs1::checkDigit(withoutCheck);
    if (data.back() == expected) return "";
    return name + " check digit " + data.back() + " does not match the data (" + expected + ")";
}

}  // namespace

Symbol encodeLinear(int m, const std::string& data) {
    const LinearType* type = linearType(m);
    Symbol refused;
    if (!type) {
        refused.error = "no barcode of function " + std::to_string(m);
        return refused;
    }
    refused.name = type->name;
    if (static_cast<int>(data.size()) < type->minLength ||
        static_cast<int>(data.size()) > type->maxLength) {
        refused.error = std::string(type->name) + " does not take " + std::to_string(data.size()) +
                        " characters";
        return refused;
    }
    if (type->characters)
        for (char c : data)
            if (c == 0 || !std::strchr(type->characters, c)) {
                refused.error = std::string(type->name) + " does not take the character " +
                                std::to_string(static_cast<unsigned char>(c));
                return refused;
            }
    std::string content = data;
    int symbology = static_cast<int>(data.size()) == type->fullLength ? type->zintFull : type->zint;
    std::string name = type->name;
    auto refuse = [&](const std::string& why) {
        refused.error = why;
        return refused;
    };
    if (name == "UPC-A" || name == "EAN13" || name == "EAN8") {
        if (static_cast<int>(data.size()) == type->fullLength) {
            std::string why = checkDigitError(name, data, data.substr(0, data.size() - 1));
            if (!why.empty()) return refuse(why);
        }
    } else if (name == "UPC-E") {
        if (data.size() == 9 || data.size() == 10)
            return refuse("UPC-E does not take " + std::to_string(data.size()) + " characters");
        if (data.size() == 8) {
            if (data[0] != '0' && data[0] != '1')
                return refuse("UPC-E number system " + data.substr(0, 1) + " (0 or 1 only)");
            std::string why = checkDigitError(name, data, gs1::upcAOf(data[0], data.substr(1, 6)));
            if (!why.empty()) return refuse(why);
        }
        if (data.size() >= 11) {
            // The UPC-A form, compressed as printers do: number system 0 only.
            if (data[0] != '0')
                return refuse("UPC-E in its UPC-A form starts with 0, not " + data.substr(0, 1));
            if (data.size() == 12) {
                std::string why = checkDigitError(name, data, data.substr(0, 11));
                if (!why.empty()) return refuse(why);
            }
            std::string e = gs1::upcEOf(data.substr(1, 10));
            if (e.empty())
                return refuse("UPC-A " + data.substr(0, 11) +
                              " has no UPC-E form: its zeros cannot be suppressed");
            content = "0" + e;
            symbology = type->zint;
        }
    } else if (name == "CODE93") {
        for (char c : data)
            if (static_cast<unsigned char>(c) > 0x7F)
                return refuse("CODE93 takes bytes 00 to 7F, not " +
                              std::to_string(static_cast<unsigned char>(c)));
    }
    if (name == "CODE39") {
        // The start and stop character is the printer's to add.
        if (content.size() >= 2 && content.front() == '*' && content.back() == '*')
            content = content.substr(1, content.size() - 2);
        if (content.find('*') != std::string::npos) {
            refused.error = "CODE39 takes * only around the data";
            return refused;
        }
    } else if (name == "ITF") {
        if (content.size() % 2 != 0) {
            refused.error = "ITF takes an even number of digits";
            return refused;
        }
    } else if (name == "CODABAR") {
        for (char& c : content) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto startStop = [](char c) { return c >= 'A' && c <= 'D'; };
        if (!startStop(content.front()) || !startStop(content.back())) {
            refused.error = "CODABAR data starts and ends with A, B, C or D";
            return refused;
        }
    } else if (name == "CODE128") {
        std::string error;
        content = decodeCode128(data, &error);
        if (!error.empty()) {
            refused.error = error;
            return refused;
        }
    }
    Symbol symbol = runZint(symbology, content, type->name);
    if (name == "CODE128") symbol.readable = content;
    return symbol;
}

Symbol encodeQr(const std::string& data, const QrOptions& options) {
    Symbol result;
    result.name = "QR";
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    QRecLevel level = kLevels[options.level >= 0 && options.level <= 3 ? options.level : 0];
    QRcode* code = nullptr;
    if (data.empty()) {
        result.error = "QR code without data";
        return result;
    }
    // Text without zero bytes is encoded in the modes the encoder finds
    // best, as a printer does; other data as 8-bit bytes.
    if (data.find('\0') == std::string::npos)
        code = QRcode_encodeString(data.c_str(), 0, level, QR_MODE_8, 1);
    else
        code = QRcode_encodeData(static_cast<int>(data.size()),
                                 reinterpret_cast<const unsigned char*>(data.data()), 0, level);
    if (!code) {
        result.error = "QR code data too long";
        return result;
    }
    result.modules = Bitmap(code->width, code->width);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            result.modules.set(x, y, code->data[y * code->width + x] & 1);
    QRcode_free(code);
    return result;
}

Symbol encodePdf417(const std::string& data, const Pdf417Options& options) {
    if (data.empty()) {
        Symbol result;
        result.name = "PDF417";
        result.error = "PDF417 without data";
        return result;
    }
    return runZint(
        options.truncated ? BARCODE_PDF417COMP : BARCODE_PDF417, data, "PDF417",
        [](zint_symbol& symbol, const void* p) {
            auto& o = *static_cast<const Pdf417Options*>(p);
            symbol.option_1 = o.level;
            symbol.option_2 = o.columns;
            symbol.option_3 = o.rows;
        },
        &options);
}

}  // namespace quilvane::vprinter
