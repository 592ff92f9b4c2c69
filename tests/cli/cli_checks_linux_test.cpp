// SPDX-License-Identifier: LGPL-2.1-or-later
// What the command-line host checks before it sends anything: barcode and
// symbol data against the printer's rules, the files and standard input of
// a chain, the port's name; and how a chain ends when a part fails. Most
// cases print to a port that is a file, which keeps every byte sent and
// stays empty when the port never opens.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture_linux.h"
#include "cli_printer.h"
#include "symbols.h"

namespace quilvane::testing {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// ---- Barcode data as the printer takes it -----------------------------------

// How the library sends each symbology: the GS k function and what it puts
// before the data.
struct Form {
    int m;
    const char* prefix;
};
const std::map<std::string, Form> kForms = {
    {"upca", {0, ""}},    {"upce", {1, ""}},    {"ean13", {2, ""}},
    {"ean8", {3, ""}},    {"code39", {4, ""}},  {"itf", {5, ""}},
    {"codabar", {6, ""}}, {"code93", {72, ""}}, {"code128", {73, "{B"}},
};

// The GS k command the library sends for data of a form.
std::string barcodeCommand(const Form& form, const std::string& data) {
    std::string sent = form.prefix + data;
    std::string command = hex("1D6B") + static_cast<char>(form.m);
    if (form.m >= 65) command += static_cast<char>(sent.size());
    return command + sent + std::string(1, '\0');
}

struct BarcodeRow {
    const char* name;
    const char* symbology;
    std::string data;
    std::string errorHas;  // empty: the barcode prints
};

// clang-format off
const BarcodeRow kBarcodeRows[] = {
    // EAN and UPC: the digits, or the digits and their check digit.
    {"ean13_digits", "ean13", "789012345678", ""},
    {"ean13_with_check_digit", "ean13", "7890123456784", ""},
    {"ean13_wrong_check_digit", "ean13", "7890123456780",
     "ean13 check digit: 7890123456780 ends in 0, but the check digit of 789012345678 is 4"},
    {"ean13_letters", "ean13", "ABCDEFGHIJKL", "ean13 takes digits only, not 'A'"},
    {"ean13_too_short", "ean13", "123", "ean13 takes 12 or 13 digits"},
    {"ean8_digits", "ean8", "1234567", ""},
    {"ean8_with_check_digit", "ean8", "12345670", ""},
    {"ean8_wrong_check_digit", "ean8", "12345679", "ean8 check digit"},
    {"upca_digits", "upca", "03600029145", ""},
    {"upca_with_check_digit", "upca", "036000291452", ""},
    {"upca_wrong_check_digit", "upca", "036000291453",
     "upca check digit: 036000291453 ends in 3, but the check digit of 03600029145 is 2"},
    {"upce_six_digits", "upce", "123456", ""},
    {"upce_with_number_system", "upce", "0123456", ""},
    {"upce_with_check_digit", "upce", "01234565", ""},
    {"upce_wrong_check_digit", "upce", "01234567", "upce check digit"},
    {"upce_number_system_2", "upce", "21234565", "upce number system"},
    {"upce_from_upca", "upce", "012345000065", ""},
    {"upce_from_upca_without_zeros", "upce", "01234567890",
     "upce from a UPC-A number: 01234567890 has no UPC-E form"},
    {"upce_nine_digits", "upce", "012345678", "upce takes 6, 7 or 8 digits"},
    // ITF: digits in pairs.
    {"itf_even", "itf", "123456", ""},
    {"itf_odd", "itf", "12345", "itf takes an even number of digits"},
    {"itf_letters", "i2of5", "12AB", "i2of5 takes digits only, not 'A'"},
    // The character sets.
    {"code39", "code39", "ABC-123 $%", ""},
    {"code39_in_stars", "code39", "*ABC*", ""},
    {"code39_lowercase", "code39", "abc", "code39 takes the digits, the capital letters"},
    {"code39_star_inside", "code39", "A*B", "code39 takes * only around the data"},
    {"code93", "code93", "abc+1", ""},
    {"code93_not_ascii", "code93", "p\xC3\xA3o", "code93 takes ASCII characters only"},
    {"codabar", "codabar", "A1234-5B", ""},
    {"codabar_lowercase_start_and_stop", "codabar", "a12d", ""},
    {"codabar_without_start", "codabar", "12345", "codabar data starts and ends with A, B, C or D"},
    {"codabar_letter_inside", "codabar", "A12C34B", "codabar takes the digits and $ + - . /"},
    {"codabar_too_short", "codabar", "AB", "codabar takes 3 to 255 characters"},
    {"code128", "code128", "Pedido 4821", ""},
    {"code128_not_ascii", "code128", "p\xC3\xA3o", "code128 takes ASCII characters only"},
};
// clang-format on

class CliBarcodeLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

// The host refuses exactly what the virtual printer, which draws as a
// printer does, would not draw; what it lets through goes out as the
// library builds it.
TEST_P(CliBarcodeLinuxTest, PrintsWhatThePrinterDrawsAndRefusesTheRestBeforeSending) {
    const BarcodeRow& row = kBarcodeRows[GetParam()];
    std::string symbology = row.symbology;
    if (symbology == "i2of5") symbology = "itf";
    const Form& form = kForms.at(symbology);
    bool prints = row.errorHas.empty();
    EXPECT_EQ(vprinter::encodeLinear(form.m, form.prefix + row.data).ok(), prints)
        << vprinter::encodeLinear(form.m, form.prefix + row.data).error;

    std::string port = filePort();
    CliRun result = run({"--port", port, "barcode", row.symbology, row.data});
    if (prints) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readFile(port),
                  kIdentification + kBarcodeSettings + barcodeCommand(form, row.data));
        return;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quilvane barcode: the data was refused: " + row.errorHas),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(port), "");
}

INSTANTIATE_TEST_SUITE_P(Barcodes, CliBarcodeLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kBarcodeRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kBarcodeRows[info.param].name);
                         });

// ---- QR code and PDF417 capacity ----------------------------------------------

struct SymbolRow {
    const char* name;
    int qrLevel;  // 0 L to 3 H; -1 for a PDF417 symbol
    std::string data;
    std::string errorHas;  // empty: the symbol prints
};

// clang-format off
const SymbolRow kSymbolRows[] = {
    {"qr_code", 1, "https://example.com/quilvane", ""},
    {"qr_code_too_long_at_m", 1, std::string(4000, 'a'),
     "qrcode: the data was refused: the data (4000 bytes) does not fit the largest QR code, "
     "version 40, at error correction M; --level L holds more"},
    // Version 40 at L holds 2,953 bytes, 7,089 digits.
    {"qr_code_bytes_at_l", 0, std::string(2953, 'a'), ""},
    {"qr_code_a_byte_more_at_l", 0, std::string(2954, 'a'), "at error correction L"},
    {"qr_code_digits_at_l", 0, std::string(7089, '7'), ""},
    {"qr_code_a_digit_more_at_l", 0, std::string(7090, '7'), "at error correction L"},
    {"qr_code_empty", 1, "", "a QR code takes at least one character"},
    {"pdf417", -1, "Quilvane 123", ""},
    {"pdf417_too_long", -1, std::string(3000, 'A'),
     "pdf417: the data was refused: the data (3000 bytes) needs at least 1500 codewords"},
    {"pdf417_empty", -1, "", "a PDF417 symbol takes at least one character"},
};
// clang-format on

class CliSymbolLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliSymbolLinuxTest, PrintsWhatFitsTheLargestSymbolAndRefusesTheRest) {
    const SymbolRow& row = kSymbolRows[GetParam()];
    bool qr = row.qrLevel >= 0;
    bool prints = row.errorHas.empty();
    vprinter::QrOptions level;
    level.level = row.qrLevel;
    EXPECT_EQ(qr ? vprinter::encodeQr(row.data, level).ok()
                 : vprinter::encodePdf417(row.data, vprinter::Pdf417Options{}).ok(),
              prints);

    std::string port = filePort();
    std::vector<std::string> arguments{"--port", port, qr ? "qrcode" : "pdf417", row.data};
    if (qr) arguments.insert(arguments.end(), {"--level", std::string(1, "LMQH"[row.qrLevel])});
    CliRun result = run(arguments);
    if (prints) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(readFile(port).find(row.data), std::string::npos);
        return;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(row.errorHas), std::string::npos) << result.err;
    EXPECT_EQ(readFile(port), "");
}

INSTANTIATE_TEST_SUITE_P(Symbols, CliSymbolLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kSymbolRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kSymbolRows[info.param].name);
                         });

// ---- A chain is checked whole before its first byte ---------------------------

struct RefusedRow {
    const char* name;
    std::vector<std::string> arguments;  // after --port
    std::string input;                   // standard input; "/dev/zero" never ends
    std::string errorHas;
};

// clang-format off
const RefusedRow kRefusedRows[] = {
    {"barcode_in_the_middle", {"text", "A", "barcode", "ean13", "123", "text", "B", "cut"}, "",
     "quilvane barcode: the data was refused: ean13 takes 12 or 13 digits"},
    {"qr_code_at_the_end", {"text", "A", "cut", "qrcode", std::string(4000, 'a')}, "",
     "quilvane qrcode: the data was refused"},
    {"pdf417_after_a_setting", {"log", "on", "text", "A", "pdf417", std::string(3000, 'A')}, "",
     "quilvane pdf417: the data was refused"},
    // A text cannot carry a zero byte: the library would end it there.
    {"zero_byte_on_standard_input", {"text", "A", "text", "-"}, std::string("abc\0def", 7),
     "quilvane text: standard input holds a zero byte (at byte 4)"},
    {"zero_byte_in_tagged_input", {"tag", "-"}, std::string("<b>\0</b>", 8),
     "quilvane tag: standard input holds a zero byte (at byte 4)"},
    {"zero_byte_in_a_tagged_file", {"text", "A", "tag", "--file", "zero.txt"}, "",
     "quilvane tag: zero.txt holds a zero byte (at byte 4)"},
    // Standard input is bounded like a file: one that never ends is refused
    // once the bound is passed.
    {"standard_input_that_never_ends", {"text", "A", "text", "-"}, "/dev/zero",
     "quilvane text: standard input holds more than 64 MiB"},
};
// clang-format on

class CliRefusedLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliRefusedLinuxTest, SendsNothingAndNamesTheRule) {
    const RefusedRow& row = kRefusedRows[GetParam()];
    std::string port = filePort();
    file("zero.txt", std::string("<b>\0</b>", 8));
    std::string input =
        row.input == "/dev/zero" ? row.input : file("input.bin", row.input).string();
    std::vector<std::string> arguments{"--port", port};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun result = run(arguments, {}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(row.errorHas), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // Not even the identification of an open.
    EXPECT_EQ(readFile(port), "");
    // The input is read no further than the bound: far from the gigabytes
    // an unbounded read of it takes.
    EXPECT_LT(result.maxResidentKiB, 1024L * 1024L);
}

INSTANTIATE_TEST_SUITE_P(Refused, CliRefusedLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kRefusedRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kRefusedRows[info.param].name);
                         });

// A failure only the printer shows stops the chain where it happens.
TEST_F(CliLinuxTest, AChainStopsAtTheFirstFailure) {
    CliPrinter printer("127.0.14.1");
    ASSERT_TRUE(printer.listening());
    printer.setState(PrinterState::Silent);
    CliRun result = run({"--port", printer.port(), "text", "A", "status", "text", "B", "cut"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quilvane status: no status could be read"), std::string::npos)
        << result.err;
    EXPECT_EQ(printer.printed(), "A\n" + hex("100402 100404"));
}

// ---- Long chains -------------------------------------------------------------

// Each part is found and parsed by its own words, and its parser is gone
// once it is: a chain of 20,000 subcommands takes far less memory than a
// parser kept for each (gigabytes), and ends in seconds where parsing the
// rest of the line for every part takes minutes.
TEST_F(CliLinuxTest, ALongChainRunsEverySubcommandInOrder) {
    std::string port = filePort();
    std::vector<std::string> arguments{"--port", port};
    std::string printed;
    std::string out;
    for (int i = 0; i < 20000; ++i) {
        if (i % 10 == 0) {
            arguments.insert(arguments.end(), {"text", "-n", std::to_string(i)});
            printed += std::to_string(i);
        } else {
            arguments.push_back("cutter-status");
            out += "cutter on (1)\n";
        }
    }
    auto start = std::chrono::steady_clock::now();
    CliRun result = run(arguments);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 500);
    EXPECT_TRUE(result.out == out) << result.out.size() << " bytes of output";
    EXPECT_TRUE(readFile(port) == kIdentification + printed);
    EXPECT_LT(result.maxResidentKiB, 1024L * 1024L);
    EXPECT_LT(took, std::chrono::seconds(45));
}

// ---- Texts sent unconverted ----------------------------------------------------

struct LocaleRow {
    const char* name;
    const char* locale;
    std::vector<std::string> arguments;  // after --port
    bool warns;
};

// clang-format off
const LocaleRow kLocaleRows[] = {
    {"c_locale", "C", {"text", "p\xC3\xA3o", "format", "caf\xC3\xA9", "tag", "\xC3\xA7"}, true},
    {"posix_locale_tag", "POSIX", {"tag", "<b>\xC3\xA7</b>"}, true},
    {"c_locale_ascii", "C", {"text", "pao", "format", "cafe"}, false},
    {"c_locale_told_none", "C", {"--encoding", "none", "text", "p\xC3\xA3o"}, false},
    {"c_locale_told_utf8", "C", {"--encoding", "utf-8", "text", "p\xC3\xA3o"}, false},
    {"utf8_locale", "C.UTF-8", {"text", "p\xC3\xA3o"}, false},
    // Barcode and symbol data go out unchanged anyway.
    {"c_locale_symbol_data", "C", {"qrcode", "p\xC3\xA3o"}, false},
};
// clang-format on

class CliLocaleLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliLocaleLinuxTest, WarnsOnceOfNonAsciiTextsSentUnconverted) {
    const LocaleRow& row = kLocaleRows[GetParam()];
    std::vector<std::string> arguments{"--port", filePort()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun result = run(arguments, {std::string("LC_ALL=") + row.locale});
    EXPECT_EQ(result.status, 0) << result.err;
    std::size_t warnings = occurrences(result.err,
                                       "quilvane: warning: a text holds non-ASCII "
                                       "characters and goes to the printer unconverted");
    EXPECT_EQ(warnings, row.warns ? 1u : 0u) << result.err;
    if (row.warns) {
        EXPECT_NE(result.err.find("give the text's encoding with --encoding utf-8 or --encoding "
                                  "cp1252"),
                  std::string::npos)
            << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, CliLocaleLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kLocaleRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kLocaleRows[info.param].name);
                         });

// ---- The printer and the port ---------------------------------------------------

// The identification functions report done once the request went out; a
// printer that never answers leaves an empty reply, which is no result.
TEST_F(CliLinuxTest, AnIdentificationThatGetsNoAnswerFails) {
    int address = 2;
    for (const char* subcommand : {"model", "firmware", "firmware-date"}) {
        CliPrinter printer("127.0.14." + std::to_string(address++));
        ASSERT_TRUE(printer.listening());
        printer.setState(PrinterState::Mute);
        CliRun result = run({"--port", printer.port(), subcommand, "status"});
        EXPECT_EQ(result.status, 1) << subcommand;
        EXPECT_EQ(result.out, "") << subcommand;
        EXPECT_NE(result.err.find(std::string("quilvane ") + subcommand + ": VEK_Le"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("got no answer from the printer"), std::string::npos)
            << result.err;
    }
}

// LPT1 is a Windows name; on Linux the library would look it up as a host.
TEST_F(CliLinuxTest, AParallelPortNameIsRefusedOnLinux) {
    struct Case {
        const char* port;
        const char* device;
    };
    for (const Case& c : {Case{"LPT1", "/dev/lp0"}, Case{"lpt2:", "/dev/lp1"}}) {
        CliRun result = run({"--port", c.port, "status"});
        EXPECT_EQ(result.status, 2) << c.port;
        EXPECT_NE(result.err.find(std::string(c.port) +
                                  " is a parallel port's name on Windows; on Linux give the "
                                  "printer's device with --port: " +
                                  c.device),
                  std::string::npos)
            << result.err;
    }
}

}  // namespace
}  // namespace quilvane::testing
