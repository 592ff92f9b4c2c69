// SPDX-License-Identifier: LGPL-2.1-or-later
// The command-line host as a person or a script runs it: arguments in, the
// bytes the printer received, the output and the exit status out. Each case
// has a printer of its own on a loopback address.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_fixture_linux.h"
#include "cli_printer.h"

namespace quilvane::testing {
namespace {

std::string repeat(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

std::string symbol(const std::string& kind, const std::string& options, const std::string& data) {
    std::size_t count = data.size() + 3;
    std::string store = hex("1D286B") + static_cast<char>(count & 0xFF) +
                        static_cast<char>(count >> 8) + hex(kind + " 50 30") + data;
    return hex("1B6101") + hex(options) + hex("1D286B0300" + kind + "5230") + store +
           hex("1D286B0300" + kind + "5130") + hex("1B6100");
}

// ---- One row per subcommand family ------------------------------------------

struct Row {
    const char* name;
    std::vector<std::string> arguments;  // after --port
    int status;
    std::string printed;  // after the identification of opening the port
    std::string out;
    PrinterState state = PrinterState::Ready;
    bool drawerRaised = true;
    std::string errorHas = "";
    bool opens = true;  // whether the port is opened at all
};

// clang-format off
const Row kRows[] = {
    {"text", {"text", "Hello"}, 0, "Hello\n", ""},
    {"text_as_given", {"--encoding", "none", "text", "-n", "Ol\xC3\xA1"}, 0, "Ol\xC3\xA1", ""},
    {"text_from_utf8", {"text", "-n", "Caf\xC3\xA9 10\xE2\x82\xAC", "--encoding", "UTF-8"}, 0,
     "Caf\x82 10?", ""},
    {"text_from_cp1252_on_860", {"--encoding", "cp1252", "--code-page", "860", "text", "p\xE3o"},
     0, hex("1B7403") + "p\x84o\n", ""},
    {"tag_from_utf8", {"--encoding", "utf-8", "tag", "-n", "<b>\xC3\xA7</b>"}, 0,
     hex("1B4501 87 1B4500"), ""},
    {"chained", {"text", "before", "qrcode", "X", "text", "after", "cut"}, 0,
     "before\n" + symbol("31", "1D286B0300314304 1D286B0300314531 1D286B040031413200", "X") +
         "after\n" + repeat("\r\n", 4) + hex("1D5600"),
     ""},
    {"same_subcommand_again", {"text", "-n", "a", "text", "b"}, 0, "ab\n", ""},
    {"status_twice_with_settings_between",
     {"status", "drawer-mode", "1", "drawer-status", "status"}, 0,
     hex("100402 100404 100401 100401 100402 100404 100401"),
     "ready (24)\ndrawer sensor 2 (2)\nready (24)\n"},
    {"format", {"format", "Total", "--bold", "--underline", "--expanded"}, 0,
     hex("1B4D00 1B2D01 1D2110 1D2120 1B4501") + "Total\n", ""},
    {"format_font_b", {"format", "x", "--font", "b", "-n"}, 0,
     hex("1B4D01 1B2D00 1D2100 1B4500") + "x",
     ""},
    {"tag", {"tag", "-n", "<b>Hi</b><ce>ok</ce><ean8>1234567</ean8>"}, 0,
     hex("1B4501") + "Hi" + hex("1B4500 1B6101") + "ok" + hex("0A 1B6100") + kBarcodeSettings +
         hex("1D6B03") + "1234567" + std::string(1, '\0'),
     ""},
    {"cut", {"cut"}, 0, repeat("\r\n", 4) + hex("1D5600"), ""},
    {"cut_lines_then_partial_cut", {"cut-lines", "0", "cut", "--partial"}, 0,
     "\r\n" + hex("1D5601"),
     ""},
    {"cutter_off", {"cutter-config", "off", "cut", "cutter-status"}, 0, "", "cutter off (0)\n"},
    {"drawer", {"drawer"}, 0, hex("1014010008"), ""},
    {"drawer_mode_then_drawer", {"drawer-mode", "1", "drawer"}, 0, hex("1014010108"), ""},
    {"raw", {"raw", "1B 40", "0x0a,00"}, 0, hex("1B400A00"), ""},
    {"status_ready", {"status"}, 0, hex("100402 100404 100401"), "ready (24)\n"},
    {"status_cover_open", {"status"}, 0, hex("100402"), "cover open (9)\n",
     PrinterState::CoverOpen},
    {"status_paper_near_end", {"status"}, 0, hex("100402 100404"), "paper near end (5)\n",
     PrinterState::PaperNearEnd},
    {"status_paper_end", {"status"}, 0, hex("100402 100404"), "paper end (32)\n",
     PrinterState::PaperEnd},
    {"status_no_answer", {"status"}, 1, hex("100402 100404"), "no status (0)\n",
     PrinterState::Silent, true, "no status could be read"},
    {"drawer_status", {"drawer-status"}, 0, hex("100401"), "drawer sensor 1 (1)\n"},
    {"drawer_status_other_level", {"drawer-status"}, 0, hex("100401"), "drawer sensor 2 (2)\n",
     PrinterState::Ready, false},
    {"drawer_status_mode_1", {"drawer-mode", "1", "drawer-status"}, 0, hex("100401"),
     "drawer sensor 2 (2)\n"},
    {"barcode", {"barcode", "ean13", "789012345678"}, 0,
     kBarcodeSettings + hex("1D6B02") + "789012345678" + std::string(1, '\0'), ""},
    {"barcode_config_then_barcode",
     {"barcode-config", "--height", "80", "--width", "1", "--hri", "below", "--hri-font", "B",
      "barcode", "CODE39", "ABC"},
     0, hex("1D4802 1D6601 1D6850 1D7704 1D6B04") + "ABC" + std::string(1, '\0'), ""},
    // Refused before the port opens.
    {"barcode_refused", {"barcode", "ean13", "123"}, 1, "", "", PrinterState::Ready, true,
     "ean13 takes 12 or 13 digits", false},
    {"barcode_config_refused", {"barcode-config", "--height", "0"}, 1, "", "",
     PrinterState::Ready, true, "the settings were refused"},
    {"pdf417", {"pdf417", "X"}, 0,
     symbol("30", "1D286B0300304303 1D286B0300304531 1D286B040030413200", "X"),
     ""},
    {"qrcode", {"qrcode", "ABC", "--level", "H", "--size", "6"}, 0,
     symbol("31", "1D286B0300314306 1D286B0300314533 1D286B040031413200", "ABC"), ""},
    {"identification", {"model", "firmware", "firmware-date"}, 0, hex("1D4943 1D4941 1D4944"),
     "_GP-80300\n1.0AQ\n_2023-05-17\n"},
    {"zal_family", {"--family", "zal", "model"}, 0, hex("1D4943"), "Halvo-90\n"},
    {"version", {"version"}, 0, "", "01.00.00\n", PrinterState::Ready, true, "", false},
    {"serial_rate", {"serial-rate", "9600"}, 0, "", "", PrinterState::Ready, true,
     "a setting lasts for this run only", false},
};
// clang-format on

class CliFamilyLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliFamilyLinuxTest, SendsTheBytesAndExitsWithTheResult) {
    const Row& row = kRows[GetParam()];
    CliPrinter printer("127.0.6." + std::to_string(10 + GetParam()));
    ASSERT_TRUE(printer.listening());
    printer.setState(row.state);
    printer.setDrawerSensorRaised(row.drawerRaised);

    std::vector<std::string> arguments{"--port", printer.port()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun result = run(arguments);

    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_EQ(result.out, row.out);
    // The library's own messages may stand on standard error, but no
    // complaint of the host's.
    if (row.errorHas.empty())
        EXPECT_EQ(result.err.find("quilvane"), std::string::npos) << result.err;
    else
        EXPECT_NE(result.err.find(row.errorHas), std::string::npos) << result.err;
    if (row.opens)
        EXPECT_EQ(printer.printed(), row.printed);
    else
        EXPECT_FALSE(printer.wasOpened());
}

INSTANTIATE_TEST_SUITE_P(Families, CliFamilyLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kRows[info.param].name);
                         });

// ---- Usage errors -------------------------------------------------------------

struct UsageRow {
    const char* name;
    std::vector<std::string> arguments;
    std::string errorHas;
};

// clang-format off
const UsageRow kUsageRows[] = {
    {"no_subcommand", {}, "A subcommand is required"},
    {"unknown_subcommand", {"print", "x"}, "print is not a subcommand"},
    {"missing_text", {"text"}, "TEXT is required"},
    {"unknown_symbology", {"barcode", "ean14", "123"}, "ean14 not in"},
    {"odd_hex_digits", {"raw", "1B 4"}, "is not hex bytes"},
    {"no_raw_bytes", {"raw"}, "HEX bytes or --file"},
    {"no_tagged_text", {"tag"}, "a TEXT or --file"},
    {"drawer_mode_out_of_range", {"drawer-mode", "7"}, "7 not in"},
    {"qr_size_out_of_range", {"qrcode", "A", "--size", "0"}, "not in range"},
    {"missing_receipt_file", {"sat", "missing.xml"}, "File does not exist: missing.xml"},
    {"missing_nfce_file", {"nfce", "missing.xml"}, "File does not exist: missing.xml"},
    {"unknown_family", {"--family", "XYZ", "version"}, "XYZ not in"},
    {"option_of_no_subcommand", {"text", "a", "--bold"}, "not expected: --bold"},
    {"word_after_a_whole_subcommand", {"text", "a", "b"}, "b is not a subcommand"},
    {"unknown_encoding", {"--encoding", "latin9", "text", "a"}, "latin9 not in"},
    {"unknown_code_page", {"--code-page", "852", "text", "a"}, "852 not in"},
    {"cutter_state_not_a_word", {"cutter-config", "maybe"}, "maybe"},
    // Numbers past an int say why they are refused.
    {"drawer_mode_past_int", {"drawer-mode", "-99999999999"},
     "'-99999999999' is not a whole number from -2147483648 to 2147483647"},
    {"cut_lines_past_int", {"cut-lines", "99999999999"},
     "99999999999: not a whole number from -2147483648 to 2147483647"},
    // Where a file is expected, a device that never ends or a FIFO (made for
    // every row as "queue") would hold the run: refused before anything is sent.
    {"raw_file_device", {"raw", "--file", "/dev/zero"}, "/dev/zero is not a regular file"},
    {"raw_file_fifo", {"raw", "--file", "queue"}, "queue is not a regular file"},
    {"tag_file_fifo", {"tag", "--file", "queue"}, "queue is not a regular file"},
    {"image_fifo", {"image", "queue"}, "queue is not a regular file"},
    {"sat_fifo", {"sat", "queue"}, "queue is not a regular file"},
    {"sat_cancel_fifo", {"sat-cancel", "queue"}, "queue is not a regular file"},
    {"nfce_fifo", {"nfce", "queue"}, "queue is not a regular file"},
};
// clang-format on

class CliUsageLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliUsageLinuxTest, ExitsWithStatus2AndSendsNothing) {
    const UsageRow& row = kUsageRows[GetParam()];
    CliPrinter printer("127.0.6." + std::to_string(100 + GetParam()));
    ASSERT_TRUE(printer.listening());
    ASSERT_EQ(::mkfifo((directory_ / "queue").c_str(), 0600), 0);
    std::vector<std::string> arguments{"--port", printer.port()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun result = run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(row.errorHas), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(printer.wasOpened());
}

INSTANTIATE_TEST_SUITE_P(Usage, CliUsageLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kUsageRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kUsageRows[info.param].name);
                         });

TEST_F(CliLinuxTest, APrintingSubcommandWithoutPortIsAUsageError) {
    CliRun result = run({"status"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("status talks to the printer: give its port with --port"),
              std::string::npos)
        << result.err;
}

TEST_F(CliLinuxTest, ThePortCanComeFromTheEnvironment) {
    CliPrinter printer("127.0.6.200");
    ASSERT_TRUE(printer.listening());
    CliRun result = run({"status"}, {"QUILVANE_PORT=127.0.6.200"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "ready (24)\n");
}

// ---- Ports that do not exist --------------------------------------------------

const char* const kHundredDigits =
    "12345678901234567890123456789012345678901234567890"
    "12345678901234567890123456789012345678901234567890";

struct PortRow {
    const char* name;
    const char* port;
    std::string errorHas;
};

// clang-format off
const PortRow kPortRows[] = {
    {"network", "127.0.6.250", "could not open the network printer at 127.0.6.250 (TCP port 9100)"},
    {"serial_path", "/dev/ttyQUILVANE-none",
     "could not open the serial port /dev/ttyQUILVANE-none"},
    {"com_name", "COM250", "could not open the serial port COM250"},
    {"network_port", "127.0.6.250:9101",
     "could not open the network printer at 127.0.6.250 (TCP port 9101)"},
    // The name that did not resolve, which the library says only with
    // --verbose.
    {"host_name", "printer.invalid:9101",
     "could not open the network printer at printer.invalid (TCP port 9101): the host name "
     "printer.invalid does not resolve to an address"},
    {"queue", "RAW:quilvane-no-such-queue",
     "could not open the printer queue quilvane-no-such-queue: check the queue's name"},
    {"device", "/nonexistent/usb/lp0", "could not open the device /nonexistent/usb/lp0"},
    {"usb_name", "USB001", "could not open 'USB001': a name holding USB is no port of its own"},
    // USB:0 names no printer: the machine's USB printers are not looked at.
    {"usb_printer", "usb:0", "could not open the USB printer usb:0: check that the printer is"},
    {"none_of_them", "two words", "could not open 'two words': a port is a serial port"},
    // No number in the name overflows on the way to its message.
    {"hundred_digits", kHundredDigits,
     std::string("could not open the network printer at ") + kHundredDigits},
};
// clang-format on

class CliPortLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliPortLinuxTest, ExitsWithStatus1AndSaysWhatToTry) {
    const PortRow& row = kPortRows[GetParam()];
    CliRun result = run({"--port", row.port, "text", "never printed"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quilvane text: VEK_IniciaPorta " + row.errorHas), std::string::npos)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Ports, CliPortLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kPortRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kPortRows[info.param].name);
                         });

TEST_F(CliLinuxTest, ARateTheLibraryRefusesIsNamedAsTheCause) {
    CliRun result = run({"--port", "/dev/ttyQUILVANE-none", "serial-rate", "14400", "text", "x"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("could not open the serial port /dev/ttyQUILVANE-none: the serial "
                              "rate 14400 is none the library opens ports at"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("check that the port exists"), std::string::npos) << result.err;
}

TEST_F(CliLinuxTest, ADeviceFileTakesTheText) {
    std::string capture = file("capture.bin", "").string();
    CliRun result = run({"--port", capture, "text", "to the file"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(capture),
              std::string("\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44") + "to the file\n");
}

// ---- The library ----------------------------------------------------------------

TEST_F(CliLinuxTest, ALibraryThatCannotBeLoadedIsNamed) {
    CliRun result = run({"--lib", "/nonexistent/libquilvane.so", "version"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot load the library /nonexistent/libquilvane.so"),
              std::string::npos)
        << result.err;
}

TEST_F(CliLinuxTest, AnotherBuildIsChosenWithLib) {
    CliRun result = run({"--lib", QUILVANE_PARTIAL_LIBRARY, "version"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "00.09.00\n");
}

TEST_F(CliLinuxTest, AFunctionMissingFromTheBuildIsNamed) {
    CliRun result = run({"--lib", QUILVANE_PARTIAL_LIBRARY, "--port", "127.0.6.251", "text", "x"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quilvane text: the library " QUILVANE_PARTIAL_LIBRARY
                              " has no function VEK_ImprimeTexto"),
              std::string::npos)
        << result.err;
}

// Images and receipts come from the library's image and receipt code; a
// build without them must say so.
struct LaterRow {
    const char* name;
    const char* function;
    std::vector<std::string> arguments;  // after --port; {examples} is the examples folder
};

// clang-format off
const LaterRow kLaterRows[] = {
    {"image", "VEK_ImprimeBitmap", {"image", "{examples}/logo.png"}},
    {"qr_file", "VEK_GerarQRCodeArquivo", {"qr-file", "qr.bmp", "https://example.com/quilvane"}},
    {"sale", "VEK_ImprimeSAT", {"sat", "{examples}/cfe/sale.xml"}},
    {"cancellation", "VEK_ImprimeSAT_Cancelamento",
     {"sat-cancel", "{examples}/cfe/cancellation.xml"}},
    {"nfce", "VEK_ImprimeNFCe", {"nfce", "{examples}/nfce/sale.xml"}},
    {"nfce_summary", "VEK_ImprimeNFCe", {"nfce", "{examples}/nfce/contingency.xml", "--summary"}},
};
// clang-format on

class CliLaterLinuxTest : public CliLinuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliLaterLinuxTest, WorksOrNamesTheMissingFunction) {
    const LaterRow& row = kLaterRows[GetParam()];
    CliPrinter printer("127.0.6." + std::to_string(210 + GetParam()));
    ASSERT_TRUE(printer.listening());
    std::vector<std::string> arguments{"--port", printer.port()};
    for (std::string argument : row.arguments) {
        std::string::size_type at = argument.find("{examples}");
        if (at != std::string::npos) argument.replace(at, 10, QUILVANE_EXAMPLES);
        arguments.push_back(argument);
    }
    CliRun result = run(arguments, {"TEMP=" + directory_.string()});

    void* library = ::dlopen(QUILVANE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    bool present = ::dlsym(library, row.function) != nullptr;
    ::dlclose(library);
    if (!present) {
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(std::string("has no function ") + row.function),
                  std::string::npos)
            << result.err;
        return;
    }
    EXPECT_EQ(result.status, 0) << result.err;
    if (row.arguments[0] == "qr-file") {
        EXPECT_EQ(readFile(directory_ / "qr.bmp").substr(0, 2), "BM");
        return;
    }
    std::string printed = printer.printed();
    if (row.arguments[0] == "image") {
        EXPECT_NE(printed.find(hex("1D7630")), std::string::npos);
    } else {
        ASSERT_GE(printed.size(), 3u);
        EXPECT_EQ(printed.substr(printed.size() - 3), hex("1D5600"));
    }
}

INSTANTIATE_TEST_SUITE_P(Later, CliLaterLinuxTest,
                         ::testing::Range(0, static_cast<int>(std::size(kLaterRows))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kLaterRows[info.param].name);
                         });

// ---- Whole runs ------------------------------------------------------------------

TEST_F(CliLinuxTest, TheCallLogRecordsTheCallsAfterLogOn) {
    CliPrinter printer("127.0.6.201");
    ASSERT_TRUE(printer.listening());
    CliRun result = run({"--port", printer.port(), "log", "on", "text", "-n", "Logged"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(printer.printed(), "Logged");
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
        if (entry.path().extension() == ".log") log += readFile(entry.path());
    EXPECT_NE(log.find("Funcao: ZAL_IniciaPorta, Parametro(s) 127.0.6.201"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Funcao: ZAL_ImprimeTexto, Parametro(s) Logged"), std::string::npos) << log;
    // The port is closed once, as the library unloads, with its result.
    std::size_t close = log.find("Funcao: ZAL_FechaPorta\r\n");
    ASSERT_NE(close, std::string::npos) << log;
    EXPECT_EQ(log.find("Funcao: ZAL_FechaPorta\r\n", close + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Funcao: ZAL_FechaPorta, Retorno: 1", close), std::string::npos) << log;
}

// Without --encoding the texts convert from the locale's character set.
TEST_F(CliLinuxTest, TheDefaultEncodingIsTheLocales) {
    struct LocaleCase {
        const char* locale;
        std::string printed;
    };
    const LocaleCase cases[] = {{"C.UTF-8", "p\xC6o"}, {"C", "p\xC3\xA3o"}};
    int address = 220;
    for (const LocaleCase& c : cases) {
        CliPrinter printer("127.0.6." + std::to_string(address++));
        ASSERT_TRUE(printer.listening());
        CliRun result = run({"--port", printer.port(), "text", "-n", "p\xC3\xA3o"},
                            {std::string("LC_ALL=") + c.locale});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(printer.printed(), c.printed) << c.locale;
    }
}

TEST_F(CliLinuxTest, TextAndTagsComeFromStandardInputForADash) {
    CliPrinter printer("127.0.6.207");
    ASSERT_TRUE(printer.listening());
    std::filesystem::path input = file("input.txt", "<b>line 1\nline 2\n");
    CliRun result = run({"--port", printer.port(), "--encoding", "none", "tag", "-", "text", "-"},
                        {}, input.string());
    EXPECT_EQ(result.status, 0) << result.err;
    // Standard input is read once: the second dash finds it used up.
    EXPECT_EQ(printer.printed(), hex("1B4501") + "line 1\nline 2\n\n");
}

// The library's diagnostics are hidden unless --verbose; replies are read as
// soon as they come, so a printer that answers nothing still takes its waits.
TEST_F(CliLinuxTest, DiagnosticsShowOnlyWithVerbose) {
    int address = 208;
    for (bool verbose : {false, true}) {
        CliPrinter printer("127.0.6." + std::to_string(address++));
        ASSERT_TRUE(printer.listening());
        printer.setState(PrinterState::Silent);
        std::vector<std::string> arguments{"--port", printer.port(), "status"};
        if (verbose) arguments.push_back("--verbose");
        CliRun result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.find("recv failed") != std::string::npos, verbose) << result.err;
    }
}

TEST_F(CliLinuxTest, TaggedTextFromAFileIsSentAsItIs) {
    CliPrinter printer("127.0.6.202");
    ASSERT_TRUE(printer.listening());
    std::filesystem::path text = file("note.txt", "<b>A</b>\n");
    CliRun result = run({"--port", printer.port(), "tag", "--file", text.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(printer.printed(), hex("1B4501") + "A" + hex("1B4500") + "\n");
}

TEST_F(CliLinuxTest, RawBytesFromAFileAreSentWhole) {
    CliPrinter printer("127.0.6.203");
    ASSERT_TRUE(printer.listening());
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 + 3);
    std::filesystem::path data = file("job.bin", bytes);
    CliRun result = run({"--port", printer.port(), "raw", "--file", data.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(printer.printed() == bytes);
}

TEST_F(CliLinuxTest, AFileLargerThanTheBoundIsRefusedWithItsReason) {
    CliPrinter printer("127.0.6.205");
    ASSERT_TRUE(printer.listening());
    // Sparse: 64 MiB and one byte that take no room on disk.
    std::filesystem::path data = directory_ / "huge.bin";
    std::ofstream(data, std::ios::binary).close();
    std::filesystem::resize_file(data, 64u * 1024u * 1024u + 1u);
    CliRun result = run({"--port", printer.port(), "raw", "--file", data.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("holds more than 64 MiB"), std::string::npos) << result.err;
    // Read before the port opens.
    EXPECT_FALSE(printer.wasOpened());
}

TEST_F(CliLinuxTest, TheTaggedTextExamplePrintsEveryTagAndBarcode) {
    CliPrinter printer("127.0.6.204");
    ASSERT_TRUE(printer.listening());
    CliRun result = run({"--port", printer.port(), "tag", "--file",
                         std::string(QUILVANE_EXAMPLES) + "/tagged-text.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string printed = printer.printed();
    for (const char* command :
         {"1B4501", "1B4500", "1B4D01", "1B4D00", "1B2D01", "1B2D00", "1D2110", "1D2120", "1D2100",
          "1B6101", "1B6102", "1B6100", "1014010008", "1D5600"})
        EXPECT_NE(printed.find(hex(command)), std::string::npos) << command;
    // The ten barcodes: GS k with the function number of each symbology.
    for (const char* barcode :
         {"1D6B00", "1D6B01", "1D6B02", "1D6B03", "1D6B04", "1D6B05", "1D6B06", "1D6B48", "1D6B49"})
        EXPECT_NE(printed.find(kBarcodeSettings + hex(barcode)), std::string::npos) << barcode;
    // Code set C takes one byte per digit pair: "!,7BMX" is 33 44 55 66 77 88.
    const std::string zero(1, '\0');
    EXPECT_NE(printed.find(hex("1D6B490D7B42") + "Pedido 4821" + zero), std::string::npos);
    EXPECT_NE(printed.find(hex("1D6B49087B43") + "!,7BMX" + zero), std::string::npos);
    EXPECT_EQ(printed.find('<'), std::string::npos);
}

TEST_F(CliLinuxTest, HelpListsEverySubcommand) {
    CliRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* name :
         {"text",          "format",         "tag",         "cut",    "cut-lines", "cutter-config",
          "cutter-status", "drawer",         "drawer-mode", "raw",    "status",    "drawer-status",
          "barcode",       "barcode-config", "pdf417",      "qrcode", "image",     "qr-file",
          "sat",           "sat-cancel",     "nfce",        "model",  "firmware",  "firmware-date",
          "version",       "serial-rate",    "log"})
        EXPECT_NE(result.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    CliRun sub = run({"barcode", "--help"});
    EXPECT_EQ(sub.status, 0);
    EXPECT_NE(sub.out.find("Usage: quilvane barcode [OPTIONS] SYMBOLOGY DATA"), std::string::npos)
        << sub.out;
}

}  // namespace
}  // namespace quilvane::testing
