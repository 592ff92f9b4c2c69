#include "commands/tag_interpreter.h"

#include <cstring>

#include "commands/printer_command.h"
#include "quilvane.h"

namespace quilvane {
namespace {

struct CommandTag {
    const char* text;
    bool lineFeedFirst;
    const PrinterCommand* command;  // null: the line feed alone
};

const CommandTag kCommandTags[] = {
    {"<b>", false, &command::kEmphasisOn},
    {"</b>", false, &command::kEmphasisOff},
    {"<c>", false, &command::kFontB},
    {"</c>", false, &command::kFontA},
    {"<n>", false, &command::kFontA},
    {"<s>", false, &command::kUnderlineOn},
    {"</s>", false, &command::kUnderlineOff},
    {"<da>", false, &command::kSizeDoubleWidth},
    {"</da>", false, &command::kSizeNormal},
    {"<xl>", false, &command::kSizeTripleWidth},
    {"</xl>", false, &command::kSizeNormal},
    {"<ce>", false, &command::kAlignCentre},
    {"</ce>", true, &command::kAlignLeft},
    {"<ad>", false, &command::kAlignRight},
    {"</ad>", true, &command::kAlignLeft},
    {"<I>", true, nullptr},
};

using BarcodePrint = int(QUILVANE_CALL*)(const char*);

struct BarcodeTag {
    const char* opening;
    const char* closing;
    BarcodePrint print;
};

const BarcodeTag kBarcodeTags[] = {
    {"<upc-a>", "</upc-a>", VEK_ImprimeCodigoBarrasUPCA},
    {"<upc-e>", "</upc-e>", VEK_ImprimeCodigoBarrasUPCE},
    {"<ean13>", "</ean13>", VEK_ImprimeCodigoBarrasEAN13},
    {"<ean8>", "</ean8>", VEK_ImprimeCodigoBarrasEAN8},
    {"<code39>", "</code39>", VEK_ImprimeCodigoBarrasCODE39},
    {"<codabar>", "</codabar>", VEK_ImprimeCodigoBarrasCODABAR},
    {"<i2of5>", "</i2of5>", VEK_ImprimeCodigoBarrasITF},
    {"<code128>", "</code128>", VEK_ImprimeCodigoBarrasCODE128},
    {"<code128c>", "</code128c>", VEK_ImprimeCodigoBarrasCODE128C},
    {"<code93>", "</code93>", VEK_ImprimeCodigoBarrasCODE93},
};

}  // namespace

void TagInterpreter::run(const char* text) {
    for (const char* c = text; *c; ++c) takeByte(*c);
}

void TagInterpreter::takeByte(char c) {
    if (c == '<') {
        // A '<' always starts a tag, dropping one that was still open.
        std::memset(tag, 0, sizeof tag);
        tag[0] = '<';
        tagLength = 1;
        inTag = true;
        collecting = false;
        printing = false;
        return;
    }
    if (inTag) {
        // Past the buffer the tag can match nothing; its bytes are dropped.
        if (tagLength < static_cast<int>(sizeof tag) - 1) tag[tagLength++] = c;
        if (c == '>') {
            inTag = false;
            if (applyTag() == 2) {
                std::memset(data, 0, sizeof data);
                dataLength = 0;
                dataOverflow = false;
                collecting = true;
                printing = false;
            } else {
                printing = true;
                collecting = false;
            }
        }
        return;
    }
    // Outside a tag every byte, a lone '>' included, is ordinary text.
    if (collecting) {
        if (dataLength < static_cast<int>(sizeof data) - 1)
            data[dataLength++] = c;
        else
            dataOverflow = true;
    } else if (printing) {
        state.currentDevice->writeByte(static_cast<unsigned char>(c));
    }
}

int TagInterpreter::applyTag() {
    for (const CommandTag& entry : kCommandTags) {
        if (std::strcmp(tag, entry.text) != 0) continue;
        if (entry.lineFeedFirst) state.currentDevice->writeByte(0x0A);
        if (entry.command) state.currentDevice->write(entry.command->bytes, entry.command->count);
        return 1;
    }
    if (std::strcmp(tag, "<g>") == 0) {
        VEK_AcionaGaveta();
        return 1;
    }
    if (std::strcmp(tag, "<gui>") == 0) {
        VEK_AcionaGuilhotina(1);
        return 1;
    }
    for (const BarcodeTag& entry : kBarcodeTags) {
        if (std::strcmp(tag, entry.opening) == 0) {
            clearData();
            return 2;
        }
        if (std::strcmp(tag, entry.closing) == 0) {
            // The closing tag alone decides the symbology.
            if (!dataOverflow) entry.print(data);
            clearData();
            return 1;
        }
    }
    return 1;
}

void TagInterpreter::clearData() {
    std::memset(data, 0, sizeof data);
    dataLength = 0;
    dataOverflow = false;
    collecting = false;
}

}  // namespace quilvane
