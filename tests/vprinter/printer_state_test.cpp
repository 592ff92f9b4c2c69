// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer state: replies to status and identification requests, the
// print modes as they show on the paper and in the text rendering, events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser.h"
#include "virtual_printer.h"
#include "vprinter_support.h"

namespace quilvane::vprinter {
namespace {

using testing::paperStatus;

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

// Prints bytes on a fresh printer and returns its receipts, the last one
// ended by the end of the input.
std::vector<Receipt> print(const std::string& bytes) {
    VirtualPrinter printer;
    printer.receive(bytes);
    printer.finish();
    return printer.receipts();
}

struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 without ink
    int width() const { return left < 0 ? 0 : right - left + 1; }
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

template <typename Picture>
Ink inkOf(const Picture& paper) {
    Ink ink;
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            if (paper.at(x, y)) {
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

std::vector<Event> eventsOfType(const Receipt& receipt, const std::string& type) {
    std::vector<Event> out;
    for (const Event& e : receipt.events)
        if (e.type == type) out.push_back(e);
    return out;
}

struct StatusCase {
    const char* name;
    PaperStatus status;
    // Replies to DLE EOT 1, 2, 3 and 4.
    std::string replies;
};

const StatusCase kStatusCases[] = {
    {"ReadyDrawerHigh", paperStatus(false, false, false, false, true), b({0x16, 0x12, 0x12, 0x12})},
    {"ReadyDrawerLow", paperStatus(false, false, false, false, false), b({0x12, 0x12, 0x12, 0x12})},
    {"Offline", paperStatus(true, false, false, false, false), b({0x1A, 0x12, 0x12, 0x12})},
    {"CoverOpen", paperStatus(false, true, false, false, false), b({0x1A, 0x16, 0x12, 0x12})},
    {"PaperNearEnd", paperStatus(false, false, true, false, false), b({0x12, 0x12, 0x12, 0x1E})},
    {"PaperEnd", paperStatus(false, false, false, true, false), b({0x1A, 0x32, 0x12, 0x72})},
};

class StatusReplies : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusReplies, CarryTheStateInTheirBits) {
    VirtualPrinter printer;
    printer.setStatus(GetParam().status);
    std::string replies;
    for (int n : {1, 2, 3, 4}) replies += printer.receive(b({0x10, 0x04, n}));
    EXPECT_EQ(replies, GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(States, StatusReplies, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterState, AnswersTheIdentificationRequests) {
    VirtualPrinter printer;
    Identity identity;
    identity.model = Identity::kWideModel;
    identity.firmware = "V2.0";
    identity.date = "2024-01-02";
    printer.setIdentity(identity);
    EXPECT_EQ(printer.receive(b({0x1D, 0x49, 0x43})), std::string("_GP-80300\0", 10));
    EXPECT_EQ(printer.receive(b({0x1D, 0x49, 0x41})), std::string("_V2.0\0", 6));
    EXPECT_EQ(printer.receive(b({0x1D, 0x49, 0x44})), std::string("_2024-01-02\0", 12));
    // A request split across two reads is answered when it is complete.
    EXPECT_EQ(printer.receive(b({0x1D, 0x49})), "");
    EXPECT_EQ(printer.receive(b({0x43})), std::string("_GP-80300\0", 10));
}

TEST(PrinterState, StateChangesShowInTheNextReply) {
    VirtualPrinter printer;
    EXPECT_EQ(printer.receive(b({0x10, 0x04, 0x04})), b({0x12}));
    PaperStatus status = printer.status();
    status.paperEnd = true;
    printer.setStatus(status);
    EXPECT_EQ(printer.receive(b({0x10, 0x04, 0x04})), b({0x72}));
}

// Hosts are tested against printers that answer wrongly or not at all:
// a scripted reply takes the place of the printer's own, until cleared.
TEST(PrinterState, ScriptedRepliesReplaceTheAnswerUntilCleared) {
    VirtualPrinter printer;
    const std::string offline = b({0x10, 0x04, 0x02}), model = b({0x1D, 0x49, 0x43});
    const std::string garbage = b({0xA5, 0x00, 0x5A, 0xFF});
    printer.setReply(offline, "");
    printer.setReply(model, garbage);
    printer.setReply(b({0x1D, 0x72, 0x01}), b({0x0C}));
    EXPECT_EQ(printer.receive(offline), "");
    EXPECT_EQ(printer.receive(model), garbage);
    EXPECT_EQ(printer.receive(b({0x1D, 0x72, 0x01})), b({0x0C}));
    // Requests without a script still answer from the state.
    EXPECT_EQ(printer.receive(b({0x10, 0x04, 0x04})), b({0x12}));
    // A request's bytes inside other data are not a request.
    EXPECT_EQ(printer.receive(b({0x1D, 0x6B, 0x49, 0x03}) + model), "");
    printer.clearReply(offline);
    printer.clearReply(model);
    EXPECT_EQ(printer.receive(offline), b({0x12}));
    EXPECT_EQ(printer.receive(model), std::string("_VPRINTER-80\0", 13));
    printer.finish();
    auto scripted = eventsOfType(printer.receipts().at(0), "scripted");
    ASSERT_EQ(scripted.size(), 3u);
    EXPECT_EQ(scripted[0].field("request"), "DLE EOT 2");
    EXPECT_EQ(scripted[0].field("reply"), "");
    EXPECT_EQ(scripted[1].field("request"), "GS I C");
    EXPECT_EQ(scripted[1].field("reply"), "A5 00 5A FF");
}

// A host that never cuts, or sends megabytes of anything, must not make
// the printer take all memory: a receipt stops at its longest and keeps a
// bounded number of events, and says so; the next receipt starts afresh.
TEST(PrinterState, AReceiptStopsAtItsLongest) {
    VirtualPrinter printer;
    std::string line(47, 'x');
    line += '\n';
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += line;
    for (int i = 0; i < 10; ++i) printer.receive(lines);
    // A tall raster image: 1 byte by 60,000 rows.
    printer.receive(b({0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x60, 0xEA}) +
                    std::string(60000, '\xFF'));
    // Far more commands than events are kept.
    std::string feeds(2 * PrinterState::kMaxEvents, '\x0A');
    printer.receive(feeds);
    printer.receive(b({0x1D, 0x56, 0x00}) + "next\n");
    printer.finish();
    auto receipts = printer.receipts();
    ASSERT_EQ(receipts.size(), 2u);
    const Receipt& longest = receipts[0];
    EXPECT_LE(longest.paper.height, Page::kMaxHeight + 255);
    EXPECT_LE(longest.text.size(), Page::kMaxLines);
    EXPECT_LE(longest.events.size(), PrinterState::kMaxEvents + 3);
    EXPECT_EQ(eventsOfType(longest, "paper-limit").size(), 1u);
    EXPECT_EQ(eventsOfType(longest, "cut").size(), 1u);
    auto dropped = eventsOfType(longest, "dropped");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_GT(std::stoul(dropped[0].field("events")), PrinterState::kMaxEvents / 2);
    EXPECT_EQ(receipts[1].textRendering(), "next\n");
    EXPECT_TRUE(eventsOfType(receipts[1], "paper-limit").empty());
    EXPECT_TRUE(eventsOfType(receipts[1], "dropped").empty());
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string text;
};

const TextCase kTextCases[] = {
    {"DefaultCodePage850", "Caf" + b({0x82, 0x20, 0x61, 0x87, 0xA3, 0x63, 0x61, 0x72}) + "\n",
     "Café açúcar\n"},
    {"Table437", b({0x1B, 0x74, 0x00, 0x87, 0x82}) + "\n", "çé\n"},
    {"Table860", b({0x1B, 0x74, 0x03, 0x84, 0x94}) + "\n", "ãõ\n"},
    {"Table1252", b({0x1B, 0x74, 0x10, 0xE7, 0xE3, 0xC9}) + "\n", "çãÉ\n"},
    {"Table858Euro", b({0x1B, 0x74, 0x13, 0xD5}) + "\n", "€\n"},
    {"InitializeReturnsTo850", b({0x1B, 0x74, 0x10, 0x1B, 0x40, 0x87}) + "\n", "ç\n"},
    {"Centred", b({0x1B, 0x61, 0x01}) + "TOTAL\n", std::string(21, ' ') + "TOTAL\n"},
    {"RightAligned", b({0x1B, 0x61, 0x02}) + "9,90\n", std::string(44, ' ') + "9,90\n"},
    {"AbsolutePosition", "Item" + b({0x1B, 0x24, 0x20, 0x01}) + "9,90\n",
     "Item" + std::string(20, ' ') + "9,90\n"},
    {"RelativePosition", "A" + b({0x1B, 0x5C, 0x18, 0x00}) + "B\n", "A  B\n"},
    {"LeftMargin", b({0x1D, 0x4C, 0x30, 0x00}) + "x\n", "    x\n"},
    {"WrapsAt48Columns", std::string(50, 'x') + "\n",
     std::string(48, 'x') + "\n" + std::string(2, 'x') + "\n"},
    {"FontBWrapsAt64Columns", b({0x1B, 0x4D, 0x01}) + std::string(65, 'y') + "\n",
     std::string(64, 'y') + "\ny\n"},
    {"DoubleWidthWrapsAt24", b({0x1D, 0x21, 0x10}) + std::string(25, 'w') + "\n",
     std::string(24, 'w') + "\nw\n"},
    {"FeedLines", "a" + b({0x1B, 0x64, 0x02}) + "b\n", "a\n\nb\n"},
    {"Tabs", "a\tb\n", "a       b\n"},
    {"CarriageReturnPrintsNothing", "a\r\nb\r\n", "a\nb\n"},
    {"InitializeDropsTheUnprintedLine", "lost" + b({0x1B, 0x40}) + "kept\n", "kept\n"},
};

class TextRendering : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRendering, ShowsThePrintedLines) {
    auto receipts = print(GetParam().bytes);
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].textRendering(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TextRendering, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterState, CharacterSizesAndFonts) {
    struct Case {
        std::string mode;
        int lineHeight, cellWidth;
    } cases[] = {
        {"", 24, 12},
        {b({0x1B, 0x4D, 0x01}), 17, 9},
        {b({0x1D, 0x21, 0x11}), 48, 24},
        {b({0x1D, 0x21, 0x20}), 24, 36},
        {b({0x1B, 0x21, 0x30}), 48, 24},
        {b({0x1B, 0x21, 0x01}), 17, 9},
    };
    for (const Case& c : cases) {
        // One line of "HH": the line is as high as the cells, and the second
        // H starts one cell after the first.
        auto receipts = print(c.mode + "HH" + b({0x1B, 0x4A, 0x00}));
        ASSERT_EQ(receipts.size(), 1u);
        const Paper& paper = receipts[0].paper;
        EXPECT_EQ(paper.height, c.lineHeight) << hexBytes(c.mode);
        Ink first = inkOf(paper);
        Bitmap second(paper.width, paper.height);
        for (int y = 0; y < paper.height; ++y)
            for (int x = c.cellWidth; x < paper.width; ++x) second.set(x, y, paper.at(x, y));
        EXPECT_EQ(inkOf(second).left - first.left, c.cellWidth) << hexBytes(c.mode);
    }
}

// Characters of different heights on one line stand on its bottom row,
// whichever comes first, wherever the line is aligned.
TEST(PrinterState, CharactersOfALineStandOnItsBottomRow) {
    // Underlined, so each cell's lowest row is inked: a, then a twice as
    // large, then a again, centred (48 dots wide, from dot 264).
    auto receipts = print(b({0x1B, 0x61, 0x01, 0x1B, 0x2D, 0x01}) + "a" + b({0x1D, 0x21, 0x11}) +
                          "a" + b({0x1D, 0x21, 0x00}) + "a" + b({0x1B, 0x4A, 0x00}));
    ASSERT_EQ(receipts.size(), 1u);
    const Paper& paper = receipts[0].paper;
    ASSERT_EQ(paper.height, 48);
    const struct {
        int left, width, height;
    } cells[] = {{264, 12, 24}, {276, 24, 48}, {300, 12, 24}};
    for (const auto& cell : cells) {
        Bitmap one(paper.width, paper.height);
        for (int y = 0; y < paper.height; ++y)
            for (int x = cell.left; x < cell.left + cell.width; ++x) one.set(x, y, paper.at(x, y));
        Ink ink = inkOf(one);
        EXPECT_EQ(ink.bottom, 47) << "cell at " << cell.left;
        EXPECT_GE(ink.top, 48 - cell.height) << "cell at " << cell.left;
        EXPECT_EQ(ink.left, cell.left);
        EXPECT_EQ(ink.right, cell.left + cell.width - 1);
    }
}

// A host that draws character after character over the same place (ESC $
// back to the start of the line, or ESC \ one cell back) without a line
// feed: the line holds one picture, the paper's width by its tallest
// character, not a picture a character; what prints is one character's
// ink, and the text has every character.
TEST(PrinterState, CharactersDrawnOverEachOtherHoldOnePicture) {
    const std::string largest = b({0x1D, 0x21, 0x77});  // 96 x 192 dots a character
    const Receipt single = print(largest + "A\n").at(0);
    const struct {
        const char* name;
        std::string back;
    } cases[] = {
        {"ESC $ to the line's start", b({0x1B, 0x24, 0x00, 0x00})},
        {"ESC \\ a cell back", b({0x1B, 0x5C, 0xA0, 0xFF})},
    };
    constexpr int kCharacters = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterState state;
        Parser parser([&state](const Command& command) { state.apply(command); });
        parser.feed(largest);
        for (int i = 0; i < kCharacters; ++i) parser.feed("A" + c.back);
        // A picture a character would be 36 MB.
        EXPECT_LT(state.pageBytesHeld(), 256u * 1024);
        parser.feed("\n");
        const Receipt receipt = state.finishReceipt();
        EXPECT_EQ(receipt.paper.height, single.paper.height);
        EXPECT_EQ(receipt.paper.bits, single.paper.bits);
        EXPECT_EQ(receipt.text, std::vector<std::string>{std::string(kCharacters, 'A')});
    }
}

TEST(PrinterState, BoldUnderlineAndReverseChangeTheInk) {
    auto inkCount = [](const std::string& bytes) {
        auto receipts = print(bytes);
        return static_cast<int>(receipts.at(0).paper.count());
    };
    int plain = inkCount("MMMM\n");
    EXPECT_GT(inkCount(b({0x1B, 0x45, 0x01}) + "MMMM\n"), plain);
    EXPECT_EQ(inkCount(b({0x1B, 0x2D, 0x01}) + "MMMM\n"), plain + 48);
    EXPECT_EQ(inkCount(b({0x1B, 0x2D, 0x02}) + "MMMM\n"), plain + 96);
    EXPECT_EQ(inkCount(b({0x1D, 0x42, 0x01}) + "MMMM\n"), 4 * 12 * 24 - plain);
    // ESC @ undoes them all.
    EXPECT_EQ(
        inkCount(b({0x1B, 0x45, 0x01, 0x1B, 0x2D, 0x01, 0x1D, 0x42, 0x01, 0x1B, 0x40}) + "MMMM\n"),
        plain);
}

TEST(PrinterState, LineSpacingMovesThePaper) {
    EXPECT_EQ(print("a\nb\n").at(0).paper.height, 30 + 30);
    EXPECT_EQ(print(b({0x1B, 0x33, 0x40}) + "a\nb\n").at(0).paper.height, 64 + 64);
    // A line taller than the spacing moves the paper by its own height.
    EXPECT_EQ(print(b({0x1B, 0x33, 0x10}) + "a\n").at(0).paper.height, 24);
    EXPECT_EQ(print(b({0x1B, 0x33, 0x10, 0x1B, 0x32}) + "a\n").at(0).paper.height, 30);
    EXPECT_EQ(print("a" + b({0x1B, 0x4A, 0x64})).at(0).paper.height, 100);
}

TEST(PrinterState, CutsEndReceipts) {
    auto receipts =
        print("one\n" + b({0x1D, 0x56, 0x00}) + "two\n" + b({0x1D, 0x56, 0x01}) + "three\n");
    ASSERT_EQ(receipts.size(), 3u);
    EXPECT_EQ(receipts[0].textRendering(), "one\n");
    EXPECT_EQ(receipts[1].textRendering(), "two\n");
    EXPECT_EQ(receipts[2].textRendering(), "three\n");
    EXPECT_EQ(eventsOfType(receipts[0], "cut").at(0).field("mode"), "full");
    EXPECT_EQ(eventsOfType(receipts[1], "cut").at(0).field("mode"), "partial");
    EXPECT_TRUE(eventsOfType(receipts[2], "cut").empty());
    EXPECT_EQ(receipts[2].number, 3);
}

TEST(PrinterState, DrawerPulsesAreEvents) {
    auto receipts = print(b({0x10, 0x14, 0x01, 0x00, 0x08, 0x10, 0x14, 0x01, 0x01, 0x02, 0x1B, 0x70,
                             0x00, 0x19, 0xFA}));
    auto pulses = eventsOfType(receipts.at(0), "drawer");
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses[0].field("pin"), "2");
    EXPECT_EQ(pulses[0].field("on_ms"), "800");
    EXPECT_EQ(pulses[1].field("pin"), "5");
    EXPECT_EQ(pulses[1].field("on_ms"), "200");
    EXPECT_EQ(pulses[2].field("name"), "ESC p");
    EXPECT_EQ(pulses[2].field("on_ms"), "50");
    EXPECT_EQ(pulses[2].field("off_ms"), "500");
}

TEST(PrinterState, RefusedAndUnknownBytesAreEvents) {
    auto receipts = print(b({0x1D, 0x6B, 0x02}) + "ABCDEFGHIJKL" + b({0x00, 0x1B, 0x99}) + "x\n" +
                          b({0x1D, 0x6B, 0x49, 0x05}));
    const Receipt& receipt = receipts.at(0);
    auto refused = eventsOfType(receipt, "refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].field("symbology"), "EAN13");
    EXPECT_EQ(eventsOfType(receipt, "unknown").at(0).field("bytes"), "1B 99");
    EXPECT_EQ(eventsOfType(receipt, "truncated").at(0).field("bytes"), "1D 6B 49 05");
    EXPECT_EQ(receipt.textRendering(), "x\n");
}

TEST(PrinterState, EventsAreJsonLines) {
    auto receipts = print("Ol" + b({0xA0}) + " \"x\"\n" + b({0x10, 0x04, 0x01}));
    const auto& events = receipts.at(0).events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].json(), R"({"type":"text","text":"Olá \"x\""})");
    EXPECT_EQ(events[1].json(), R"({"type":"command","name":"LF","bytes":"0A"})");
    EXPECT_EQ(events[2].json(), R"({"type":"command","name":"DLE EOT","bytes":"10 04 01"})");
    EXPECT_EQ(events[3].json(), R"({"type":"status","request":"DLE EOT 1","reply":"16"})");
}

}  // namespace
}  // namespace quilvane::vprinter
