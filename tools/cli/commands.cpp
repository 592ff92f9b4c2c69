// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "port_list.h"
#include "receipt_picture.h"
#include "symbol_checks.h"

namespace quilvane::cli {
namespace {

const char* const kPrinting = "Printing";
const char* const kPaper = "Paper, drawer and raw bytes";
const char* const kStatus = "Status";
const char* const kSymbols = "Barcodes and symbols";
const char* const kImages = "Images";
const char* const kReceipts = "CF-e SAT receipts";
const char* const kNfceReceipts = "NFC-e receipts";
const char* const kLibrary = "Printer and library";

const char* const kConfirmHelp =
    "Then wait for the printer's confirmation that it printed the receipt "
    "(VEK_ConfirmaImpressao); exit status 1 when it does not confirm";

// ---- Values ---------------------------------------------------------------

// Hex bytes as a person writes them: "1B 40", "1b40", "0x1B,0x40", "1B:40".
// Returns false for anything else.
bool parseHex(const std::string& text, std::string& bytes) {
    std::string digits;
    auto flush = [&]() {
        if (digits.size() % 2 != 0) return false;
        for (std::size_t i = 0; i < digits.size(); i += 2)
            bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
        digits.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == ',' || c == ':' || c == '\t') {
            if (!flush()) return false;
        } else if (c == '0' && digits.empty() && i + 1 < text.size() &&
                   (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            ++i;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return false;
        }
    }
    return flush();
}

const CLI::Validator kHexBytes(
    [](std::string& value) {
        std::string bytes;
        return parseHex(value, bytes)
                   ? std::string()
                   : "'" + value + "' is not hex bytes (write them as 1B 40 or 1B40)";
    },
    "HEX");

// Where a file is expected, only a regular file: a FIFO would hold the run
// until someone writes to it, a device such as /dev/zero never ends.
const CLI::Validator kRegularFile(
    [](std::string& path) {
        std::error_code error;
        std::filesystem::file_status status = std::filesystem::status(path, error);
        if (error || std::filesystem::is_regular_file(status)) return std::string();
        return path + " is not a regular file (a FIFO, a device or a folder cannot be read as one)";
    },
    "");

std::string statusWords(int code) {
    switch (code) {
        case 0:
            return "no status";
        case 5:
            return "paper near end";
        case 9:
            return "cover open";
        case 24:
            return "ready";
        case 32:
            return "paper end";
        default:
            return "unknown status";
    }
}

// A number option's value: said plainly when it is no number at all or past
// what the library's int parameters hold, before any other check of it.
const CLI::Validator kWholeNumber(
    [](std::string& value) {
        long long number = 0;
        if (CLI::detail::lexical_cast(value, number) && number >= -2147483648LL &&
            number <= 2147483647LL)
            return std::string();
        return "'" + value + "' is not a whole number from -2147483648 to 2147483647";
    },
    "");

// The settings a person can write as words, and the numbers the library takes.
const std::map<std::string, int> kOnOff = {{"on", 1}, {"off", 0}};
const std::map<std::string, int> kFonts = {{"A", 0}, {"B", 1}};
const std::map<std::string, int> kHriPositions = {
    {"none", 0}, {"above", 1}, {"below", 2}, {"both", 3}};
const std::map<std::string, int> kQrLevels = {{"L", 0}, {"M", 1}, {"Q", 2}, {"H", 3}};

// Accepts the words of map, in any case, and gives their numbers; the help
// shows the option's own type name instead of the whole table.
CLI::Validator words(const std::map<std::string, int>& map) {
    return CLI::CheckedTransformer(map, CLI::ignore_case).description("");
}

// The library's function (after "ImprimeCodigoBarras") of each name the
// subcommand takes, the tag language's among them.
const std::map<std::string, std::string> kSymbologies = {
    {"codabar", "CODABAR"}, {"code128", "CODE128"}, {"code128c", "CODE128C"}, {"code39", "CODE39"},
    {"code93", "CODE93"},   {"ean13", "EAN13"},     {"ean8", "EAN8"},         {"itf", "ITF"},
    {"i2of5", "ITF"},       {"upca", "UPCA"},       {"upc-a", "UPCA"},        {"upce", "UPCE"},
    {"upc-e", "UPCE"},
};

std::vector<std::string> symbologyNames() {
    std::vector<std::string> names;
    for (const auto& entry : kSymbologies) names.push_back(entry.first);
    return names;
}

// ---- Results ----------------------------------------------------------------

// The exit status of a function that returns 1 for done and 0 for not done.
int done(const Session& session, const std::string& subcommand, const char* function, int result,
         const std::string& hint) {
    if (result == 1) return 0;
    return fail(subcommand, session.functionName(function) + " returned " + std::to_string(result) +
                                ": " + hint);
}

// --confirm of the receipt subcommands: once the receipt went out, the
// printer's confirmation that it printed it (VEK_ConfirmaImpressao with the
// library's default limit).
// A confirmation's result; when it failed, the printer's status now says
// why (VEK_Le_Status), and --verbose the library's own reason.
int confirmation(const Session& session, const std::string& subcommand, int timeoutMs,
                 const std::string& what) {
    int result = QUILVANE_FUNCTION(session, ConfirmaImpressao)(timeoutMs);
    if (result == 1) return 0;
    int status = QUILVANE_FUNCTION(session, Le_Status)();
    return done(session, subcommand, "ConfirmaImpressao", result,
                "the printer did not confirm " + what + "; its status now: " + statusWords(status) +
                    " (" + std::to_string(status) + "); --verbose shows the library's reason");
}

int confirmed(const Session& session, const std::string& subcommand, bool confirm) {
    if (!confirm) return 0;
    return confirmation(session, subcommand, 0, "that it printed the receipt");
}

// The check of a file that the library is given by name: it must open.
int readable(const char* subcommand, const std::string& path) {
    std::string why;
    return canRead(path, why) ? 0 : fail(subcommand, why);
}

std::string printerHint(const Session& session) {
    return "the printer did not take the bytes; check that " + describePort(session.port()) +
           " is on and connected";
}

// ---- Registration -----------------------------------------------------------

class Registry {
  public:
    Registry(CLI::App& app, std::vector<Command>& commands) : app_(app), commands_(commands) {}

    // A subcommand, its work and what it checks before anything is sent;
    // the options are bound by the caller.
    CLI::App* add(const char* name, const char* group, const char* description, bool needsPort,
                  bool setting, std::function<int(Session&)> run,
                  std::function<int(TextChecks&)> check = nullptr) {
        CLI::App* subcommand = app_.add_subcommand(name, description);
        subcommand->group(group);
        // The whole program's footer is not the subcommand's.
        subcommand->footer("");
        commands_.push_back({name, needsPort, setting, std::move(check), std::move(run), nullptr});
        return subcommand;
    }
    // The part just added draws its receipt when draws says so.
    void drawsWhen(std::function<bool()> draws) { commands_.back().draws = std::move(draws); }

  private:
    CLI::App& app_;
    std::vector<Command>& commands_;
};

// The text as sent: with a line end unless -n, as echo does. A text of "-"
// is standard input, whose last line end gives way to that rule.
struct TextOptions {
    std::string text;
    bool noNewline = false;
    std::string sent() const { return noNewline ? text : text + "\n"; }
    // Reads standard input for "-"; the reason when it cannot be read or
    // sent as a text, empty when it can.
    std::string takeInput() {
        if (text != "-") return "";
        std::string why;
        if (!readInput(text, why)) return why;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return zeroByteProblem(text, "standard input");
    }
};

void addText(Registry& registry) {
    auto options = std::make_shared<TextOptions>();
    CLI::App* sub = registry.add(
        "text", kPrinting, "Print a text as it is (VEK_ImprimeTexto), ending it with a line feed",
        true, false,
        [options](Session& session) {
            int result = QUILVANE_FUNCTION(session, ImprimeTexto)(options->sent().c_str());
            return done(session, "text", "ImprimeTexto", result, printerHint(session));
        },
        [options](TextChecks& texts) {
            std::string why = options->takeInput();
            if (!why.empty()) return fail("text", why);
            texts.text(options->text);
            return 0;
        });
    sub->add_option("TEXT", options->text,
                    "The text, - for standard input (at most 64 MiB, read before anything is "
                    "sent; a zero byte in it is refused); converted to the printer's code page "
                    "from --encoding")
        ->required();
    sub->add_flag("-n,--no-newline", options->noNewline, "Send no line feed after the text");
}

void addFormat(Registry& registry) {
    struct Options : TextOptions {
        int font = 0;
        bool underline = false;
        bool expanded = false;
        bool bold = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = registry.add(
        "format", kPrinting,
        "Print a text in a font, underlined, expanded or bold (VEK_FormataTX); the formatting "
        "stays in force for what follows",
        true, false,
        [options](Session& session) {
            // The library's numbering: 2 selects font A, any other value font B.
            int font = options->font == 0 ? 2 : 1;
            int result = QUILVANE_FUNCTION(session, FormataTX)(
                options->sent().c_str(), font, 0, options->underline ? 1 : 0,
                options->expanded ? 1 : 0, options->bold ? 1 : 0);
            return done(session, "format", "FormataTX", result, printerHint(session));
        },
        [options](TextChecks& texts) {
            texts.text(options->text);
            return 0;
        });
    sub->add_option("TEXT", options->text, "The text")->required();
    sub->add_option("--font", options->font, "Character font, A (12x24) or B (9x17)")
        ->transform(words(kFonts))
        ->type_name("A|B")
        ->default_str("A");
    sub->add_flag("--underline", options->underline, "Underline the text");
    sub->add_flag("--expanded", options->expanded, "Print the text wide");
    sub->add_flag("--bold", options->bold, "Print the text emphasised");
    sub->add_flag("-n,--no-newline", options->noNewline, "Send no line feed after the text");
}

void addTag(Registry& registry) {
    struct Options : TextOptions {
        std::string file;
        std::string content;  // of the file
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = registry.add(
        "tag", kPrinting,
        "Print a text with formatting tags such as <b>, <ce>, <ean13> and <gui> "
        "(VEK_ImprimeTextoTag)",
        true, false,
        [options](Session& session) {
            // A file goes as it is, without a line end of the host's.
            std::string text = options->file.empty() ? options->sent() : options->content;
            int result = QUILVANE_FUNCTION(session, ImprimeTextoTag)(text.c_str());
            return done(session, "tag", "ImprimeTextoTag", result, printerHint(session));
        },
        [options](TextChecks& texts) {
            std::string why;
            if (options->file.empty()) {
                why = options->takeInput();
            } else if (readFile(options->file, options->content, why)) {
                why = zeroByteProblem(options->content, options->file);
            }
            if (!why.empty()) return fail("tag", why);
            texts.text(options->file.empty() ? options->text : options->content);
            return 0;
        });
    CLI::Option* text = sub->add_option(
        "TEXT", options->text,
        "The tagged text, - for standard input (at most 64 MiB, read before anything is sent)");
    CLI::Option* file =
        sub->add_option("--file", options->file,
                        "Take the tagged text from a regular file of at most 64 MiB, sent as it "
                        "is")
            ->check(CLI::ExistingFile)
            ->check(kRegularFile);
    text->excludes(file);
    sub->add_flag("-n,--no-newline", options->noNewline, "Send no line feed after TEXT");
    sub->callback([text, file] {
        if (text->count() == 0 && file->count() == 0)
            throw CLI::RequiredError("tag: a TEXT or --file");
    });
    sub->footer(
        "Tags: <b> </b> bold, <c> </c> font B, <n> font A, <s> </s> underline, <da> </da> double "
        "width, <xl> </xl> triple width, <ce> </ce> centred, <ad> </ad> right-aligned, <I> line "
        "feed, <g> drawer, <gui> cut; barcodes <ean13> <ean8> <upc-a> <upc-e> <code39> <code93> "
        "<code128> <code128c> <codabar> <i2of5>, each closed by its </...> tag. A zero byte in the "
        "text is refused: the library's text ends there.");
}

void addCut(Registry& registry) {
    auto partial = std::make_shared<bool>(false);
    CLI::App* cut = registry.add(
        "cut", kPaper, "Feed the paper past the blade and cut it (VEK_AcionaGuilhotina)", true,
        false, [partial](Session& session) {
            int result = QUILVANE_FUNCTION(session, AcionaGuilhotina)(*partial ? 0 : 1);
            return done(session, "cut", "AcionaGuilhotina", result, printerHint(session));
        });
    cut->add_flag("--partial", *partial, "Cut partially, leaving a bridge (default: full cut)");
}

void addCutLines(Registry& registry) {
    auto lines = std::make_shared<int>(3);
    CLI::App* cutLines = registry.add(
        "cut-lines", kPaper,
        "Set the line feeds before a cut (VEK_LinhasGuilhotina): LINES + 1 line ends, none when "
        "negative",
        true, true, [lines](Session& session) {
            int result =
                QUILVANE_FUNCTION(session, LinhasGuilhotina)(std::to_string(*lines).c_str());
            return done(session, "cut-lines", "LinhasGuilhotina", result, printerHint(session));
        });
    cutLines->add_option("LINES", *lines, "Number of feed lines (default of the library: 3)")
        ->required();
}

void addCutterConfig(Registry& registry) {
    struct CutterOptions {
        int enable = 1;
        int feedLines = 3;
    };
    auto cutter = std::make_shared<CutterOptions>();
    CLI::App* config = registry.add(
        "cutter-config", kPaper,
        "Switch the cutter on or off and set its feed lines (VEK_ConfigurarGuilhotina)", true, true,
        [cutter](Session& session) {
            int result =
                QUILVANE_FUNCTION(session, ConfigurarGuilhotina)(cutter->enable, cutter->feedLines);
            return done(session, "cutter-config", "ConfigurarGuilhotina", result,
                        printerHint(session));
        });
    config->add_option("STATE", cutter->enable, "on: cut works; off: cut sends nothing")
        ->required()
        ->transform(words(kOnOff))
        ->type_name("on|off");
    config->add_option("--feed-lines", cutter->feedLines, "Feed lines before a cut")
        ->capture_default_str();
}

void addCutterStatus(Registry& registry) {
    registry.add("cutter-status", kPaper,
                 "Print whether the cutter is switched on (VEK_StatusGuilhotina)", false, false,
                 [](Session& session) {
                     int state = QUILVANE_FUNCTION(session, StatusGuilhotina)();
                     printResult(std::string(state == 1 ? "cutter on" : "cutter off") + " (" +
                                 std::to_string(state) + ")");
                     return 0;
                 });
}

void addDrawer(Registry& registry) {
    registry.add("drawer", kPaper, "Open the cash drawer with a pulse (VEK_AcionaGaveta)", true,
                 false, [](Session& session) {
                     int result = QUILVANE_FUNCTION(session, AcionaGaveta)();
                     return done(session, "drawer", "AcionaGaveta", result, printerHint(session));
                 });
}

void addDrawerMode(Registry& registry) {
    auto mode = std::make_shared<int>(0);
    CLI::App* drawerMode = registry.add(
        "drawer-mode", kPaper,
        "Choose the drawer connector pin (VEK_ModoGaveta): 0 pin 2, 1 pin 5; it also turns the "
        "reading of drawer-status",
        false, true, [mode](Session& session) {
            int result = QUILVANE_FUNCTION(session, ModoGaveta)(*mode);
            return done(session, "drawer-mode", "ModoGaveta", result, "the mode was refused");
        });
    drawerMode->add_option("MODE", *mode, "0 or 1")
        ->required()
        ->check(kWholeNumber)
        ->check(CLI::IsMember({0, 1}));
}

void addRaw(Registry& registry) {
    struct RawOptions {
        std::vector<std::string> hex;
        std::string file;
        std::string bytes;  // as sent: zero bytes go out like any other
    };
    auto raw = std::make_shared<RawOptions>();
    CLI::App* rawCommand = registry.add(
        "raw", kPaper, "Send command bytes unchanged (VEK_ComandoTX)", true, false,
        [raw](Session& session) {
            int result = QUILVANE_FUNCTION(session, ComandoTX)(raw->bytes.data(),
                                                               static_cast<int>(raw->bytes.size()));
            return done(session, "raw", "ComandoTX", result, printerHint(session));
        },
        [raw](TextChecks&) {
            for (const std::string& part : raw->hex) parseHex(part, raw->bytes);
            std::string why;
            if (!raw->file.empty() && !readFile(raw->file, raw->bytes, why))
                return fail("raw", why);
            return 0;
        });
    CLI::Option* hex = rawCommand->add_option("HEX", raw->hex, "Bytes in hex: 1B 40, 1b40, 0x1B")
                           ->check(kHexBytes);
    CLI::Option* file = rawCommand
                            ->add_option("--file", raw->file,
                                         "Send the bytes of a regular file of at most 64 MiB, "
                                         "zero bytes included")
                            ->check(CLI::ExistingFile)
                            ->check(kRegularFile);
    hex->excludes(file);
    rawCommand->callback([hex, file] {
        if (hex->count() == 0 && file->count() == 0)
            throw CLI::RequiredError("raw: HEX bytes or --file");
    });
}

void addStatus(Registry& registry) {
    registry.add("status", kStatus,
                 "Print the printer's state: ready, cover open, paper near end, paper end "
                 "(VEK_Le_Status)",
                 true, false, [](Session& session) {
                     int code = QUILVANE_FUNCTION(session, Le_Status)();
                     printResult(statusWords(code) + " (" + std::to_string(code) + ")");
                     if (code != 0) return 0;
                     return fail("status",
                                 "no status could be read: the printer did not "
                                 "answer or is offline; check that " +
                                     describePort(session.port()) + " is on and connected");
                 });
}

void addConfirm(Registry& registry) {
    auto timeout = std::make_shared<int>(0);
    CLI::App* confirm =
        registry.add("confirm", kStatus,
                     "Confirm that the printer has printed everything sent to it and is ready "
                     "(VEK_ConfirmaImpressao); exit status 1 when it does not",
                     true, false, [timeout](Session& session) {
                         int status = confirmation(session, "confirm", *timeout,
                                                   "that it printed everything and is ready");
                         if (status == 0) printResult("printed and ready");
                         return status;
                     });
    confirm
        ->add_option("--timeout", *timeout,
                     "How long to wait for the printer, in milliseconds; 0 for the "
                     "library's default of 10 s")
        ->check(kWholeNumber);
}

void addDrawerStatus(Registry& registry) {
    registry.add(
        "drawer-status", kStatus,
        "Print the drawer sensor's level, 1 or 2 (VEK_Le_Status_Gaveta); which one "
        "means open depends on the drawer and on drawer-mode",
        true, false, [](Session& session) {
            int code = QUILVANE_FUNCTION(session, Le_Status_Gaveta)();
            std::string words = code == 1 || code == 2 ? "drawer sensor " + std::to_string(code)
                                                       : statusWords(code);
            printResult(words + " (" + std::to_string(code) + ")");
            if (code != 0) return 0;
            return fail("drawer-status", "the printer did not answer; check that " +
                                             describePort(session.port()) + " is on and connected");
        });
}

void addBarcode(Registry& registry) {
    struct BarcodeOptions {
        std::string symbology;
        std::string data;
    };
    auto barcode = std::make_shared<BarcodeOptions>();
    CLI::App* sub = registry.add(
        "barcode", kSymbols,
        "Print a barcode drawn by the printer (VEK_ImprimeCodigoBarras...): codabar, code128, "
        "code128c, code39, code93, ean13, ean8, itf, upca, upce",
        true, false,
        [barcode](Session& session) {
            std::string function = "ImprimeCodigoBarras" + kSymbologies.at(barcode->symbology);
            auto print =
                session.function<decltype(&VEK_ImprimeCodigoBarrasEAN13)>(function.c_str());
            int result = print(barcode->data.c_str());
            return done(session, "barcode", function.c_str(), result, printerHint(session));
        },
        [barcode](TextChecks&) {
            std::string why = barcodeProblem(barcode->symbology,
                                             kSymbologies.at(barcode->symbology), barcode->data);
            return why.empty() ? 0 : fail("barcode", "the data was refused: " + why);
        });
    sub->add_option("SYMBOLOGY", barcode->symbology, "The kind of barcode")
        ->required()
        ->transform(CLI::IsMember(symbologyNames(), CLI::ignore_case));
    sub->add_option("DATA", barcode->data, "The data")->required();
    sub->footer(
        "The data is checked before anything is sent, as the printer draws it: ean13 12 digits, "
        "or 13 with the check digit; ean8 7 or 8; upca 11 or 12; upce 6 or 7 digits of its own "
        "form, 8 with the check digit (number system 0 or 1), or a UPC-A number of 11 or 12 "
        "digits starting with 0 whose zeros can be suppressed; a check digit given must be "
        "right. itf an even number of digits, 2 to 254; code39 1 to 255 of 0-9 A-Z space $ % + "
        "- . / (and * only around the data); code93 1 to 255 and code128 2 to 253 ASCII "
        "characters; codabar a start and a stop character A-D around 0-9 $ + - . / :, 3 to 255 "
        "in all; code128c 2 to 253 bytes of code set C. Data that fails is refused with the "
        "rule it breaks (exit status 1).");
}

void addBarcodeConfig(Registry& registry) {
    struct ConfigOptions {
        int height = 162;
        int width = 0;
        int hri = 0;
        int hriFont = 0;
        int margin = 0;
    };
    auto config = std::make_shared<ConfigOptions>();
    CLI::App* configure = registry.add(
        "barcode-config", kSymbols,
        "Set height, module width, text position and font, and left margin of the barcodes "
        "after it (VEK_ConfiguraCodigoBarras)",
        true, true, [config](Session& session) {
            int result = QUILVANE_FUNCTION(session, ConfiguraCodigoBarras)(
                config->height, config->width, config->hri, config->hriFont, config->margin);
            return done(session, "barcode-config", "ConfiguraCodigoBarras", result,
                        "the settings were refused: height 1 to 255, width 0 to 3, text "
                        "position 0 to 3, font A or B, margin 0 to 575");
        });
    configure->add_option("--height", config->height, "Bar height in dots")->capture_default_str();
    configure
        ->add_option("--width", config->width,
                     "Module width: 0 or 3 two dots, 1 four dots, 2 six dots")
        ->capture_default_str();
    configure
        ->add_option("--hri", config->hri,
                     "Where the human-readable text goes: none, above, below, both")
        ->transform(words(kHriPositions))
        ->type_name("none|above|below|both")
        ->default_str("none");
    configure->add_option("--hri-font", config->hriFont, "Font of that text, A or B")
        ->transform(words(kFonts))
        ->type_name("A|B")
        ->default_str("A");
    configure->add_option("--margin", config->margin, "Left margin in dots")->capture_default_str();
}

void addPdf417(Registry& registry) {
    auto pdfData = std::make_shared<std::string>();
    CLI::App* pdf = registry.add(
        "pdf417", kSymbols,
        "Print a PDF417 symbol encoded by the printer (VEK_ImprimeCodigoBarrasPDF417)", true, false,
        [pdfData](Session& session) {
            int result = QUILVANE_FUNCTION(session, ImprimeCodigoBarrasPDF417)(pdfData->c_str());
            return done(session, "pdf417", "ImprimeCodigoBarrasPDF417", result,
                        printerHint(session));
        },
        [pdfData](TextChecks&) {
            std::string why = pdf417Problem(*pdfData);
            return why.empty() ? 0 : fail("pdf417", "the data was refused: " + why);
        });
    pdf->add_option("DATA", *pdfData, "The data")->required();
    pdf->footer(
        "The data must fit the largest PDF417 symbol, 925 codewords of data (about 1,850 "
        "letters, 2,710 digits or 1,108 other bytes); more is refused before anything is sent "
        "(exit status 1).");
}

void addQrCode(Registry& registry) {
    struct QrOptions {
        std::string data;
        int level = 1;
        int size = 4;
    };
    auto qr = std::make_shared<QrOptions>();
    CLI::App* qrcode = registry.add(
        "qrcode", kSymbols,
        "Print a QR code encoded by the printer (VEK_ImprimeCodigoBarrasQRCODE)", true, false,
        [qr](Session& session) {
            int result = QUILVANE_FUNCTION(session, ImprimeCodigoBarrasQRCODE)(
                qr->level, qr->size, 0, 0, 0, qr->data.c_str());
            return done(session, "qrcode", "ImprimeCodigoBarrasQRCODE", result,
                        printerHint(session));
        },
        [qr](TextChecks&) {
            std::string why = qrCodeProblem(qr->data, qr->level);
            return why.empty() ? 0 : fail("qrcode", "the data was refused: " + why);
        });
    qrcode->add_option("DATA", qr->data, "The data")->required();
    qrcode->add_option("--level", qr->level, "Error correction: L, M, Q or H")
        ->transform(words(kQrLevels))
        ->type_name("L|M|Q|H")
        ->default_str("M");
    qrcode->add_option("--size", qr->size, "Module size in dots")
        ->capture_default_str()
        ->check(CLI::Range(1, 16));
    qrcode->footer(
        "The data must fit the largest QR code, version 40, at the error correction chosen (at "
        "L: 2,953 bytes, 4,296 capital letters and digits, 7,089 digits); more is refused before "
        "anything is sent (exit status 1).");
}

void addImage(Registry& registry) {
    auto image = std::make_shared<std::string>();
    CLI::App* sub = registry.add(
        "image", kImages,
        "Print an image file (PNG, JPEG, BMP, ...) as raster graphics (VEK_ImprimeBitmap)", true,
        false,
        [image](Session& session) {
            int result = QUILVANE_FUNCTION(session, ImprimeBitmap)(image->c_str());
            return done(session, "image", "ImprimeBitmap", result,
                        "the image could not be decoded or " + printerHint(session));
        },
        [image](TextChecks&) { return readable("image", *image); });
    sub->add_option("FILE", *image, "The image file, a regular file")
        ->required()
        ->check(CLI::ExistingFile)
        ->check(kRegularFile);
}

void addQrFile(Registry& registry) {
    struct QrFileOptions {
        std::string file;
        std::string text;
    };
    auto qrFile = std::make_shared<QrFileOptions>();
    CLI::App* file = registry.add(
        "qr-file", kImages, "Write a QR code of a text into a BMP file (VEK_GerarQRCodeArquivo)",
        false, false, [qrFile](Session& session) {
            int result = QUILVANE_FUNCTION(session, GerarQRCodeArquivo)(qrFile->file.c_str(),
                                                                        qrFile->text.c_str());
            return done(session, "qr-file", "GerarQRCodeArquivo", result,
                        "no QR code was written to " + qrFile->file +
                            "; check that its folder exists and may be written, and that the "
                            "text is not empty or too long for a QR code");
        });
    file->add_option("FILE", qrFile->file, "The BMP file to write")->required();
    file->add_option("TEXT", qrFile->text, "The text to encode")->required();
}

// ---- Receipts ----------------------------------------------------------------

// Where a receipt goes instead of the printer, and the paper it is laid out
// for: the options --png and --paper of sat, sat-cancel and nfce.
struct ReceiptOutput {
    std::string png;  // empty: printed
    int paper = 0;    // mm; 0 when not given
};

void addReceiptOutput(CLI::App* subcommand, ReceiptOutput& output) {
    subcommand
        ->add_option("--png", output.png,
                     "Draw the receipt into this PNG file with the virtual printer's drawing "
                     "instead of printing it: no printer, no --port")
        ->type_name("FILE");
    subcommand
        ->add_option("--paper", output.paper,
                     "The paper roll in mm, 80 or 58: sets the library's LarguraPapel for this "
                     "and the later parts of the run, and the width of the --png picture "
                     "(default: 80 mm, and LarguraPapel left as it is)")
        ->check(CLI::IsMember({58, 80}))
        ->type_name("58|80");
}

// Why the PNG file cannot be written where it is asked for, checked before
// anything is sent; empty when it can be tried.
std::string pngProblem(const std::string& png) {
    std::error_code error;
    std::filesystem::path path(png);
    if (std::filesystem::is_directory(path, error))
        return png + " is a folder; give the PNG file to write with --png";
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return "the folder " + folder.string() + " of " + png +
               " does not exist; make it first, or give another --png file";
    return "";
}

// The check of a receipt part: its file, and the PNG file when it draws.
int checkReceipt(const char* subcommand, const std::string& xml, const ReceiptOutput& output) {
    if (int status = readable(subcommand, xml)) return status;
    if (output.png.empty()) return 0;
    std::string why = cannotDrawReceipts();
    if (why.empty()) why = pngProblem(output.png);
    return why.empty() ? 0 : fail(subcommand, why);
}

// Runs print, the part's call of the library, after setting the paper the
// part gave; into the PNG file when it draws. A library without the option
// LarguraPapel (or without VEK_DefineOpcao) lays the receipt out as it does.
// --confirm of a receipt subcommand: a printer must be there to confirm, so
// not with --png.
void addConfirmFlag(CLI::App* subcommand, bool& confirm) {
    subcommand->add_flag("--confirm", confirm, kConfirmHelp)->excludes("--png");
}

int runReceipt(Session& session, const char* subcommand, const ReceiptOutput& output,
               const std::function<int()>& print) {
    if (output.paper != 0) {
        std::string paper = std::to_string(output.paper);
        try {
            QUILVANE_FUNCTION(session, DefineOpcao)("LarguraPapel", paper.c_str());
        } catch (const MissingFunction&) {
        }
        session.setPaper(output.paper);
    }
    if (output.png.empty()) return print();
    return drawReceipt(session, subcommand, session.paper() != 0 ? session.paper() : 80, output.png,
                       print);
}

void addSat(Registry& registry) {
    struct SaleOptions {
        std::string xml;
        bool summary = false;
        ReceiptOutput output;
        bool confirm = false;
    };
    auto sale = std::make_shared<SaleOptions>();
    CLI::App* sat = registry.add(
        "sat", kReceipts,
        "Print the receipt extract of a CF-e SAT sale from its XML file "
        "(VEK_ImprimeSAT), or draw it into a PNG file (--png)",
        true, false,
        [sale](Session& session) {
            return runReceipt(session, "sat", sale->output, [&session, sale] {
                int result = QUILVANE_FUNCTION(session, ImprimeSAT)(sale->xml.c_str(),
                                                                    sale->summary ? 'S' : 'F');
                if (int status = done(session, "sat", "ImprimeSAT", result,
                                      "the XML file could not be loaded (it must be a "
                                      "well-formed CF-e), its QR code image could not be made "
                                      "in TEMP, the printer did not take every byte, or the "
                                      "port is not open"))
                    return status;
                return confirmed(session, "sat", sale->confirm);
            });
        },
        [sale](TextChecks&) { return checkReceipt("sat", sale->xml, sale->output); });
    registry.drawsWhen([sale] { return !sale->output.png.empty(); });
    sat->add_option("XML", sale->xml, "The CF-e XML file, a regular file")
        ->required()
        ->check(CLI::ExistingFile)
        ->check(kRegularFile);
    sat->add_flag("--summary", sale->summary,
                  "Print the summary receipt, without items and payments");
    addReceiptOutput(sat, sale->output);
    addConfirmFlag(sat, sale->confirm);
}

void addSatCancel(Registry& registry) {
    struct CancelOptions {
        std::string xml;
        std::string note;
        bool test = false;
        ReceiptOutput output;
        bool confirm = false;
    };
    auto cancel = std::make_shared<CancelOptions>();
    CLI::App* cancellation = registry.add(
        "sat-cancel", kReceipts,
        "Print the receipt extract of a CF-e SAT cancellation from its XML file "
        "(VEK_ImprimeSAT_Cancelamento), or draw it into a PNG file (--png)",
        true, false,
        [cancel](Session& session) {
            return runReceipt(session, "sat-cancel", cancel->output, [&session, cancel] {
                int result = QUILVANE_FUNCTION(session, ImprimeSAT_Cancelamento)(
                    cancel->xml.c_str(), cancel->note.c_str(), cancel->test ? "N" : "");
                if (int status = done(session, "sat-cancel", "ImprimeSAT_Cancelamento", result,
                                      "the XML file could not be loaded (it must be a "
                                      "well-formed CF-e cancellation), its QR code image could "
                                      "not be made in TEMP, the printer did not take every "
                                      "byte, or the port is not open"))
                    return status;
                return confirmed(session, "sat-cancel", cancel->confirm);
            });
        },
        [cancel](TextChecks&) { return checkReceipt("sat-cancel", cancel->xml, cancel->output); });
    registry.drawsWhen([cancel] { return !cancel->output.png.empty(); });
    cancellation->add_option("XML", cancel->xml, "The cancellation's CF-e XML file, a regular file")
        ->required()
        ->check(CLI::ExistingFile)
        ->check(kRegularFile);
    cancellation->add_option("--note", cancel->note, "A text for the call log");
    cancellation->add_flag("--test-document", cancel->test, "Mark the receipt as a test document");
    addReceiptOutput(cancellation, cancel->output);
    addConfirmFlag(cancellation, cancel->confirm);
}

void addNfce(Registry& registry) {
    struct NfceOptions {
        std::string xml;
        bool summary = false;
        ReceiptOutput output;
        bool confirm = false;
    };
    auto options = std::make_shared<NfceOptions>();
    CLI::App* nfce = registry.add(
        "nfce", kNfceReceipts,
        "Print the DANFE NFC-e from an NFC-e XML file, authorised or in contingency "
        "(VEK_ImprimeNFCe), or draw it into a PNG file (--png)",
        true, false,
        [options](Session& session) {
            return runReceipt(session, "nfce", options->output, [&session, options] {
                int result = QUILVANE_FUNCTION(session, ImprimeNFCe)(options->xml.c_str(),
                                                                     options->summary ? 'S' : 'F');
                if (int status = done(session, "nfce", "ImprimeNFCe", result,
                                      "the XML file could not be printed (it must be a "
                                      "well-formed NFC-e, model 65, with one nfeProc or NFe "
                                      "root) or the port is not open"))
                    return status;
                return confirmed(session, "nfce", options->confirm);
            });
        },
        [options](TextChecks&) { return checkReceipt("nfce", options->xml, options->output); });
    registry.drawsWhen([options] { return !options->output.png.empty(); });
    nfce->add_option("FILE", options->xml, "The NFC-e XML file (nfeProc or NFe), a regular file")
        ->required()
        ->check(CLI::ExistingFile)
        ->check(kRegularFile);
    nfce->add_flag("--summary", options->summary,
                   "Print the summary DANFE, without the item detail");
    addReceiptOutput(nfce, options->output);
    addConfirmFlag(nfce, options->confirm);
}

// The identification reads fill a buffer of at least 51 bytes.
void addIdentification(Registry& registry, const char* name, const char* description,
                       const char* function) {
    std::string subcommand = name;
    std::string functionName = function;
    registry.add(
        name, kLibrary, description, true, false, [subcommand, functionName](Session& session) {
            char reply[64] = {};
            auto read = session.function<decltype(&VEK_LeModelo)>(functionName.c_str());
            int result = read(reply);
            if (result != 1)
                return done(session, subcommand, functionName.c_str(), result,
                            printerHint(session));
            // The library reports done once the request went out; an empty
            // reply is a printer that did not answer in time.
            if (reply[0] == '\0')
                return fail(subcommand, session.functionName(functionName.c_str()) +
                                            " got no answer from the printer: check that " +
                                            describePort(session.port()) +
                                            " is on, connected and a printer that answers "
                                            "GS I (not every model does)");
            printResult(reply);
            return 0;
        });
}

void addPorts(Registry& registry) {
    registry.add("ports", kLibrary,
                 "Print the ports this machine offers, one per line, each as --port takes it: "
                 "USB printers, serial and parallel ports, printer queues (VEK_ListaPortas)",
                 false, false, listPorts);
}

void addVersion(Registry& registry) {
    registry.add("version", kLibrary, "Print the library's version (VEK_VersaoLib)", false, false,
                 [](Session& session) {
                     char version[16] = {};
                     int result = QUILVANE_FUNCTION(session, VersaoLib)(version);
                     if (result == 1) printResult(version);
                     return done(session, "version", "VersaoLib", result, "no version");
                 });
}

void addSerialRate(Registry& registry) {
    auto rate = std::make_shared<int>(19200);
    CLI::App* serialRate = registry.add(
        "serial-rate", kLibrary,
        "Set the speed at which the serial port opens (VEK_ConfiguraTaxaSerial); give it before "
        "the subcommands that use the port",
        false, true, [rate](Session& session) {
            // The library takes any number here and checks it at the open.
            session.setSerialRate(*rate);
            int result = QUILVANE_FUNCTION(session, ConfiguraTaxaSerial)(*rate);
            return done(session, "serial-rate", "ConfiguraTaxaSerial", result,
                        "the rate was refused");
        });
    serialRate->add_option("BAUD", *rate, "Bits per second, such as 9600, 19200, 115200")
        ->required();
}

void addLog(Registry& registry) {
    auto enable = std::make_shared<int>(1);
    CLI::App* log = registry.add(
        "log", kLibrary,
        "Switch the call log on or off (VEK_HabilitarLog); the calls after it are recorded in "
        "quilvane_DD_MM_YYYY.log in the current directory",
        false, true, [enable](Session& session) {
            int result = QUILVANE_FUNCTION(session, HabilitarLog)(*enable);
            return done(session, "log", "HabilitarLog", result, "the log could not be switched");
        });
    log->add_option("STATE", *enable, "on or off")
        ->required()
        ->transform(words(kOnOff))
        ->type_name("on|off");
}

// Every subcommand by its name, in the order the help lists them.
struct Subcommand {
    const char* name;
    void (*add)(Registry&);
};
const Subcommand kSubcommands[] = {
    {"text", addText},
    {"format", addFormat},
    {"tag", addTag},
    {"cut", addCut},
    {"cut-lines", addCutLines},
    {"cutter-config", addCutterConfig},
    {"cutter-status", addCutterStatus},
    {"drawer", addDrawer},
    {"drawer-mode", addDrawerMode},
    {"raw", addRaw},
    {"status", addStatus},
    {"confirm", addConfirm},
    {"drawer-status", addDrawerStatus},
    {"barcode", addBarcode},
    {"barcode-config", addBarcodeConfig},
    {"pdf417", addPdf417},
    {"qrcode", addQrCode},
    {"image", addImage},
    {"qr-file", addQrFile},
    {"sat", addSat},
    {"sat-cancel", addSatCancel},
    {"nfce", addNfce},
    {"model",
     [](Registry& registry) {
         addIdentification(registry, "model", "Print the printer's model (VEK_LeModelo)",
                           "LeModelo");
     }},
    {"firmware",
     [](Registry& registry) {
         addIdentification(registry, "firmware",
                           "Print the printer's firmware version (VEK_LeVersaoFirmware)",
                           "LeVersaoFirmware");
     }},
    {"firmware-date",
     [](Registry& registry) {
         addIdentification(registry, "firmware-date",
                           "Print the date of the printer's firmware (VEK_LeDataVersaoFirmware)",
                           "LeDataVersaoFirmware");
     }},
    {"ports", addPorts},
    {"version", addVersion},
    {"serial-rate", addSerialRate},
    {"log", addLog},
};

}  // namespace

void addCommands(CLI::App& app, std::vector<Command>& commands, const std::string& only) {
    Registry registry(app, commands);
    for (const Subcommand& subcommand : kSubcommands)
        if (only.empty() || only == subcommand.name) subcommand.add(registry);
}

}  // namespace quilvane::cli
