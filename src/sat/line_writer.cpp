// SPDX-License-Identifier: LGPL-2.1-or-later
// The receipt line writer: every line of the receipt reaches the command
// file as its attribute commands, its text in the printer's character set,
// CR LF, and the commands that restore the defaults.
#include <algorithm>

#include "device/report.h"
#include "frame/library_state.h"
#include "sat/danfe_sat.h"
#include "sat/line_commands.h"
#include "sat/printer_charset.h"

namespace quilvane {
namespace {

struct AttributeCommand {
    unsigned bit;
    unsigned char set[3];
};

// In the order they are written. Nothing selects font A or ends
// underlining: the export resets the print mode after the file.
constexpr AttributeCommand kBeforeBold[] = {
    {attribute::kNormalSize, {0x1D, 0x21, 0x00}},  // GS ! 0: normal size
    {attribute::kFontB, {0x1B, 0x4D, 0x01}},       // ESC M 1: font B
};
constexpr unsigned char kBoldOn[3] = {0x1B, 0x45, 0x01};
constexpr unsigned char kBoldOff[3] = {0x1B, 0x45, 0x00};
constexpr AttributeCommand kAfterBold[] = {
    {attribute::kDoubleWidth, {0x1D, 0x21, 0x10}},  // GS ! 0x10: double width
    {attribute::kUnderline, {0x1B, 0x2D, 0x02}},    // ESC - 2: underline, two dots
    {attribute::kCentred, {0x1B, 0x61, 0x01}},      // ESC a 1: centred
    {attribute::kLeft, {0x1B, 0x61, 0x00}},         // ESC a 0: left
    {attribute::kRight, {0x1B, 0x61, 0x02}},        // ESC a 2: right
};

}  // namespace

void TXML2DanfeSAT::writeBytes(const void* bytes, std::size_t count) {
    if (!outputFile) {
        report("Arquivo saida, fechado\n");
        return;
    }
    if (count > 0 && std::fwrite(bytes, 1, count, outputFile) != count) outputFailed = true;
}

void TXML2DanfeSAT::writeAttributes(unsigned attributes) {
    for (const AttributeCommand& command : kBeforeBold) {
        if (attributes & command.bit) writeBytes(command.set, 3);
    }
    writeBytes(attributes & attribute::kBold ? kBoldOn : kBoldOff, 3);
    for (const AttributeCommand& command : kAfterBold) {
        if (attributes & command.bit) writeBytes(command.set, 3);
    }
}

void TXML2DanfeSAT::writeLine(const std::string& text, unsigned attributes) {
    writeAttributes(attributes);
    std::string printed = toCodePage(text, receiptCodePage(), kLineBufferSize - 1);
    if (!printed.empty()) writeBytes(printed.data(), printed.size());
    writeBytes("\r\n", 2);
    writeAttributes(attribute::kRestore);
}

void TXML2DanfeSAT::writeSeparator() {
    int columns = std::max(libraryState().lineColumns, 0);
    writeLine(std::string(static_cast<std::size_t>(columns), '-'), attribute::kNormalSize);
}

std::string attributeCommands(unsigned attributes) {
    std::string bytes;
    auto append = [&bytes](const unsigned char* command) {
        bytes.append(reinterpret_cast<const char*>(command), 3);
    };
    for (const AttributeCommand& command : kBeforeBold) {
        if (attributes & command.bit) append(command.set);
    }
    append(attributes & attribute::kBold ? kBoldOn : kBoldOff);
    for (const AttributeCommand& command : kAfterBold) {
        if (attributes & command.bit) append(command.set);
    }
    return bytes;
}

}  // namespace quilvane
