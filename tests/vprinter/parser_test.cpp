// SPDX-License-Identifier: LGPL-2.1-or-later
// The parser on tables of byte strings: where each command ends, fed whole
// and fed in every possible two pieces.
#include "parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilvane::vprinter {
namespace {

// "name/length" of each command, text runs joined (a split may cut one in two).
class Recorder {
  public:
    Parser::Sink sink() {
        return [this](const Command& c) {
            if (c.kind == CommandKind::Text && !kinds_.empty() &&
                kinds_.back() == CommandKind::Text) {
                text_.back() += c.bytes;
                return;
            }
            kinds_.push_back(c.kind);
            names_.push_back(commandName(c));
            text_.push_back(c.bytes);
        };
    }
    std::string summary() const {
        std::string out;
        for (std::size_t i = 0; i < names_.size(); ++i)
            out += (i ? "|" : "") + names_[i] + "/" + std::to_string(text_[i].size());
        return out;
    }
    const std::vector<std::string>& bytes() const { return text_; }

  private:
    std::vector<CommandKind> kinds_;
    std::vector<std::string> names_;
    std::vector<std::string> text_;
};

std::string b(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out += static_cast<char>(v);
    return out;
}

struct ParserCase {
    const char* name;
    std::string bytes;
    const char* commands;
};

const ParserCase kCases[] = {
    {"InitializeTextLineFeed", b({0x1B, 0x40}) + "Hello\n", "ESC @/2|text/5|LF/1"},
    {"PrintMode", b({0x1B, 0x21, 0x38}) + "A", "ESC !/3|text/1"},
    {"FormatCommandsOfTheLibrary",
     b({0x1B, 0x4D, 0x00, 0x1B, 0x2D, 0x01, 0x1D, 0x21, 0x10, 0x1D, 0x21, 0x20, 0x1B, 0x45, 0x01}),
     "ESC M/3|ESC -/3|GS !/3|GS !/3|ESC E/3"},
    // Columns written with absolute and relative positions, as POS programs lay out prices.
    {"Positions", "Item" + b({0x1B, 0x24, 0x40, 0x01}) + "9,90" + b({0x1B, 0x5C, 0xF0, 0xFF}) + "x",
     "text/4|ESC $/4|text/4|ESC \\/4|text/1"},
    {"CodePageSwitches", b({0x1B, 0x74, 0x10, 0xE7, 0x1B, 0x74, 0x02, 0x87}),
     "ESC t/3|text/1|ESC t/3|text/1"},
    {"CountedCode128", b({0x1D, 0x6B, 0x49, 0x04, 0x7B, 0x42, 0x41, 0x42, 0x00}), "GS k/8|NUL/1"},
    {"ZeroTerminatedEan13", b({0x1D, 0x6B, 0x02}) + "789123456789" + b({0x00}) + "\n",
     "GS k/16|LF/1"},
    {"BarcodeSettings",
     b({0x1D, 0x48, 0x02, 0x1D, 0x66, 0x01, 0x1D, 0x68, 0x50, 0x1D, 0x77, 0x04, 0x1D, 0x4C, 0x2C,
        0x01}),
     "GS H/3|GS f/3|GS h/3|GS w/3|GS L/4"},
    {"ColumnImage24Dot", b({0x1B, 0x2A, 0x21, 0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + "\n",
     "ESC */14|LF/1"},
    {"ColumnImage8Dot", b({0x1B, 0x2A, 0x00, 0x02, 0x00, 0xFF, 0x81}), "ESC */7"},
    {"GraphicsStoreAndPrint",
     b({0x1D, 0x28, 0x4C, 0x0C, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31, 0x08,
        0x00, 0x02, 0x00, 0xF0, 0x0F, 0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32}),
     "GS ( L/17|GS ( L/7"},
    {"LongGraphicsStore",
     b({0x1D, 0x38, 0x4C, 0x0C, 0x00, 0x00, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31, 0x08, 0x00,
        0x02, 0x00, 0xF0, 0x0F}),
     "GS 8 L/19"},
    {"RasterBand", b({0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x02, 0x00, 0xAA, 0x55}) + "x",
     "GS v 0/10|text/1"},
    {"QrStore", b({0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30, 0x61, 0x62, 0x63}), "GS ( k/11"},
    {"StatusAndDrawer",
     b({0x10, 0x04, 0x01, 0x10, 0x14, 0x01, 0x00, 0x08, 0x1B, 0x70, 0x00, 0x19, 0xFA}),
     "DLE EOT/3|DLE DC4/5|ESC p/5"},
    {"Identification", b({0x1D, 0x49, 0x43, 0x1D, 0x49, 0x41}), "GS I/3|GS I/3"},
    {"Cuts", b({0x0D, 0x0A, 0x1D, 0x56, 0x00, 0x1D, 0x56, 0x41, 0x03}), "CR/1|LF/1|GS V/3|GS V/4"},
    {"FeedsAndSpacing", b({0x1B, 0x64, 0x03, 0x1B, 0x4A, 0x10, 0x1B, 0x33, 0x18, 0x1B, 0x32}),
     "ESC d/3|ESC J/3|ESC 3/3|ESC 2/2"},
    {"MarginWidthReverse", b({0x1D, 0x4C, 0x10, 0x00, 0x1D, 0x57, 0x00, 0x02, 0x1D, 0x42, 0x01}),
     "GS L/4|GS W/4|GS B/3"},
    {"TabPositions", b({0x1B, 0x44, 0x08, 0x10, 0x00, 0x09}), "ESC D/5|HT/1"},
    // Families that carry their length are skipped by it, known or not.
    {"UnknownFamiliesByLength", b({0x1D, 0x28, 0x5A, 0x02, 0x00, 0x41, 0x42, 0x1C, 0x28, 0x41,
                                   0x02, 0x00, 0x30, 0x31, 0x1B, 0x28, 0x41, 0x01, 0x00, 0x42}),
     "GS ( Z/7|FS ( A/7|ESC ( A/6"},
    {"UnknownEscape", b({0x1B, 0x99, 0x41}), "unknown/2|text/1"},
    {"UnknownBarcodeFunction", b({0x1D, 0x6B, 0x20, 0x41}), "unknown/3|text/1"},
    {"UnknownGroup", b({0x1D, 0x01, 0x41}), "unknown/2|text/1"},
};

class ParserTable : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ParserTable, CutsTheCommands) {
    Recorder recorder;
    Parser parser(recorder.sink());
    parser.feed(GetParam().bytes);
    EXPECT_EQ(parser.pending(), 0u);
    EXPECT_EQ(recorder.summary(), GetParam().commands);
}

// An incomplete command is kept until its last byte arrives, wherever the
// stream is split.
TEST_P(ParserTable, KeepsIncompleteCommandsForLater) {
    const std::string& bytes = GetParam().bytes;
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        Recorder recorder;
        Parser parser(recorder.sink());
        parser.feed(bytes.substr(0, split));
        parser.feed(bytes.substr(split));
        EXPECT_EQ(recorder.summary(), GetParam().commands) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, ParserTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Parser, ReportsACommandCutShortAtTheEnd) {
    Recorder recorder;
    Parser parser(recorder.sink());
    parser.feed(b({0x1D, 0x6B, 0x49, 0x05, 0x7B, 0x42}));
    EXPECT_EQ(recorder.summary(), "");
    EXPECT_EQ(parser.pending(), 6u);
    parser.finish();
    EXPECT_EQ(recorder.summary(), "truncated/6");
    EXPECT_EQ(parser.pending(), 0u);
}

TEST(Parser, SkipsTheDataOfAnOversizedCommandAsItArrives) {
    Recorder recorder;
    Parser parser(recorder.sink());
    // GS 8 L declaring 16 MiB of graphics data, then text.
    std::size_t size = 16u << 20;
    parser.feed(b({0x1D, 0x38, 0x4C, 0x00, 0x00, 0x00, 0x01}));
    std::string chunk(1u << 20, '\x55');
    for (std::size_t sent = 0; sent < size; sent += chunk.size()) parser.feed(chunk);
    EXPECT_LE(parser.pending(), 0u);
    parser.feed("OK");
    EXPECT_EQ(recorder.summary(), "GS 8 L/7|text/2");
    EXPECT_EQ(recorder.bytes().back(), "OK");
}

TEST(Parser, GivesUpOnAZeroTerminatedBarcodeWithoutItsZero) {
    Recorder recorder;
    Parser parser(recorder.sink());
    parser.feed(b({0x1D, 0x6B, 0x04}) + std::string(Parser::kMaxTerminated + 10, 'A'));
    EXPECT_EQ(recorder.summary(), "unknown/3|text/" + std::to_string(Parser::kMaxTerminated + 10));
}

}  // namespace
}  // namespace quilvane::vprinter
