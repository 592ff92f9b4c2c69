// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands/tag_interpreter.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "commands/printer_command.h"
#include "frame/call_frame.h"
#include "quilvane.h"

namespace quilvane {
namespace {

struct CommandTag {
    std::string_view text;
    bool lineFeedFirst;
    const PrinterCommand* command;  // null: the line feed alone
};

const CommandTag kCommandTags[] = {
    {"<b>", false, &command::kEmphasisOn},    {"</b>", false, &command::kEmphasisOff},
    {"<c>", false, &command::kFontB},         {"</c>", false, &command::kFontA},
    {"<n>", false, &command::kFontA},         {"<s>", false, &command::kUnderlineOn},
    {"</s>", false, &command::kUnderlineOff}, {"<da>", false, &command::kSizeDoubleWidth},
    {"</da>", false, &command::kSizeNormal},  {"<xl>", false, &command::kSizeTripleWidth},
    {"</xl>", false, &command::kSizeNormal},  {"<ce>", false, &command::kAlignCentre},
    {"</ce>", true, &command::kAlignLeft},    {"<ad>", false, &command::kAlignRight},
    {"</ad>", true, &command::kAlignLeft},    {"<I>", true, nullptr},
};

using BarcodePrint = int(QUILVANE_CALL*)(const char*);

struct BarcodeTag {
    std::string_view opening;
    std::string_view closing;
    BarcodePrint print;
    const char* name;  // the print function's name in the call log
};

const BarcodeTag kBarcodeTags[] = {
    {"<upc-a>", "</upc-a>", VEK_ImprimeCodigoBarrasUPCA, "ZAL_ImprimeCodigoBarrasUPCA"},
    {"<upc-e>", "</upc-e>", VEK_ImprimeCodigoBarrasUPCE, "ZAL_ImprimeCodigoBarrasUPCE"},
    {"<ean13>", "</ean13>", VEK_ImprimeCodigoBarrasEAN13, "ZAL_ImprimeCodigoBarrasEAN13"},
    {"<ean8>", "</ean8>", VEK_ImprimeCodigoBarrasEAN8, "ZAL_ImprimeCodigoBarrasEAN8"},
    {"<code39>", "</code39>", VEK_ImprimeCodigoBarrasCODE39, "ZAL_ImprimeCodigoBarrasCODE39"},
    {"<codabar>", "</codabar>", VEK_ImprimeCodigoBarrasCODABAR, "ZAL_ImprimeCodigoBarrasCODABAR"},
    {"<i2of5>", "</i2of5>", VEK_ImprimeCodigoBarrasITF, "ZAL_ImprimeCodigoBarrasITF"},
    {"<code128>", "</code128>", VEK_ImprimeCodigoBarrasCODE128, "ZAL_ImprimeCodigoBarrasCODE128"},
    {"<code128c>", "</code128c>", VEK_ImprimeCodigoBarrasCODE128C,
     "ZAL_ImprimeCodigoBarrasCODE128C"},
    {"<code93>", "</code93>", VEK_ImprimeCodigoBarrasCODE93, "ZAL_ImprimeCodigoBarrasCODE93"},
};

// Stands in front of the current device while a tag calls another exported
// function, which reaches the printer through the same current device, and
// notes whether any of that function's writes failed. Its result cannot
// tell: a refused barcode is no write failure.
class WriteWatch : public DeviceInterfaceCOM {
  public:
    explicit WriteWatch(std::unique_ptr<DeviceInterfaceCOM> device) : device_(std::move(device)) {}
    int configure(const char* settings) override { return device_->configure(settings); }
    int open(const char* name) override { return device_->open(name); }
    int writeByte(int b) override { return note(device_->writeByte(b)); }
    int write(const unsigned char* bytes, int count) override {
        return note(device_->write(bytes, count));
    }
    int close() override { return device_->close(); }
    int read(unsigned char* buffer, int count) override { return device_->read(buffer, count); }
    int kind() override { return device_->kind(); }
    void discardInput() override { device_->discardInput(); }
    bool waitForInput(int timeoutMs) override { return device_->waitForInput(timeoutMs); }

    bool failed() const { return failed_; }
    std::unique_ptr<DeviceInterfaceCOM> release() { return std::move(device_); }

  private:
    int note(int result) {
        if (result != 0) failed_ = true;
        return result;
    }
    std::unique_ptr<DeviceInterfaceCOM> device_;
    bool failed_ = false;
};

// Puts the watch in place and always gives the device back.
class WatchedDevice {
  public:
    explicit WatchedDevice(LibraryState& state) : state_(state) {
        auto watch = std::make_unique<WriteWatch>(std::move(state.currentDevice));
        watch_ = watch.get();
        state.currentDevice = std::move(watch);
    }
    ~WatchedDevice() { state_.currentDevice = watch_->release(); }
    bool failed() const { return watch_->failed(); }

  private:
    LibraryState& state_;
    WriteWatch* watch_;
};

}  // namespace

void TagInterpreter::run(const char* text) {
    const char* c = text;
    // The first failed write ends the text: what would follow it cannot
    // print as written, and a stalled printer would cost a write time-out
    // for every byte left.
    while (*c && !writeFailed) {
        // A run of ordinary text goes out without the tag state checks of
        // each byte; it ends at the next tag.
        if (printing && !inTag && !collecting) {
            for (; *c && *c != '<' && !writeFailed; ++c) writeText(*c);
            if (!*c || writeFailed) break;
        }
        takeByte(*c++);
    }
    endText();
}

void TagInterpreter::writeText(char c) {
    if (!converter) {
        writeByte(c);
        return;
    }
    converted_.clear();
    converter->put(static_cast<unsigned char>(c), converted_);
    for (char byte : converted_) {
        if (writeFailed) return;
        writeByte(byte);
    }
}

void TagInterpreter::endText() {
    if (!converter || writeFailed) return;
    converted_.clear();
    converter->finish(converted_);
    for (char byte : converted_) {
        if (writeFailed) return;
        writeByte(byte);
    }
}

void TagInterpreter::writeByte(char c) {
    if (state.currentDevice->writeByte(static_cast<unsigned char>(c)) != 0) writeFailed = true;
}

void TagInterpreter::write(const unsigned char* bytes, int count) {
    if (state.currentDevice->write(bytes, count) != 0) writeFailed = true;
}

template <typename Call>
void TagInterpreter::callWatched(Call&& call) {
    WatchedDevice watched(state);
    call();
    if (watched.failed()) writeFailed = true;
}

void TagInterpreter::takeByte(char c) {
    if (c == '<') {
        endText();
        // A '<' always starts a tag, dropping one that was still open. The
        // tag is kept zero-terminated as it grows, so only its start is
        // cleared here: tags come every few bytes in a receipt's text.
        tag[0] = '<';
        tag[1] = '\0';
        tagLength = 1;
        inTag = true;
        collecting = false;
        printing = false;
        return;
    }
    if (inTag) {
        // Past the buffer the tag can match nothing; its bytes are dropped.
        if (tagLength < static_cast<int>(sizeof tag) - 1) {
            tag[tagLength++] = c;
            tag[tagLength] = '\0';
        }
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
        writeText(c);
    }
}

bool TagInterpreter::tagIs(std::string_view text) const {
    // The length and the first letter first: most tags of the tables differ
    // from this one in them. Every table tag starts with '<' and a letter.
    return tagLength >= 0 && static_cast<std::size_t>(tagLength) == text.size() &&
           text.size() > 1 && tag[1] == text[1] && std::memcmp(tag, text.data(), text.size()) == 0;
}

int TagInterpreter::applyTag() {
    for (const CommandTag& entry : kCommandTags) {
        if (!tagIs(entry.text)) continue;
        if (entry.lineFeedFirst) writeByte(0x0A);
        if (entry.command) write(entry.command->bytes, entry.command->count);
        return 1;
    }
    if (tagIs("<g>")) {
        callWatched([] { VEK_AcionaGaveta(); });
        return 1;
    }
    if (tagIs("<gui>")) {
        callWatched([] { VEK_AcionaGuilhotina(1); });
        return 1;
    }
    for (const BarcodeTag& entry : kBarcodeTags) {
        if (tagIs(entry.opening)) {
            clearData();
            return 2;
        }
        if (tagIs(entry.closing)) {
            // The closing tag alone decides the symbology.
            if (!dataOverflow) {
                callWatched([&] { entry.print(data); });
            } else {
                // Data past the buffer is refused rather than printed cut
                // short; the refusal shows in the call log as the barcode
                // function's record with the data kept and the result 0.
                callFrame(
                    entry.name, Gate::None, [] { return 0; }, "%s", static_cast<const char*>(data));
                barcodeDropped = true;
            }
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
