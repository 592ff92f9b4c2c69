// SPDX-License-Identifier: LGPL-2.1-or-later
// The interpreter of tagged text: ordinary bytes go to the printer one at a
// time, each tag becomes its command or a call of another exported function,
// and the bytes between a barcode opening and closing tag become a barcode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/code_pages.h"
#include "frame/library_state.h"

namespace quilvane {

class TagInterpreter {
  public:
    explicit TagInterpreter(LibraryState& libraryState) : state(libraryState) {
        // The printed text converts when the host named its encoding; tags
        // and barcode data never do.
        if (libraryState.hostTextEncoding != TextEncoding::Unchanged)
            converter.emplace(libraryState.hostTextEncoding, libraryState.codePage);
    }

    // Runs the whole text (zero-terminated).
    void run(const char* text);
    // Carries out the tag in tag: 2 for a barcode opening tag, 1 for any other.
    int applyTag();
    // Empties the gathered barcode data and ends gathering.
    void clearData();

    LibraryState& state;
    char data[512] = {};
    int dataLength = 0;
    bool collecting = false;
    bool inTag = false;
    int tagLength = 0;
    // The tag gathered so far, always zero-terminated.
    char tag[100] = {};
    bool printing = true;
    // More barcode data was gathered than data holds: the barcode is refused
    // rather than printed with other content.
    bool dataOverflow = false;
    // A write to the printer failed: the interpreter's own, or one made by a
    // function that a tag called.
    bool writeFailed = false;
    // A barcode was dropped because its data did not fit in data.
    bool barcodeDropped = false;
    // The conversion of the printed text, when one is set.
    std::optional<HostTextConverter> converter;

  private:
    // One byte of printed text, through the conversion when one is set.
    void writeText(char c);
    // The printed text stops (a tag, the end): a character left unfinished
    // prints as "?".
    void endText();
    std::string converted_;
    void takeByte(char c);
    // The interpreter's own writes, one byte at a time for text.
    void writeByte(char c);
    void write(const unsigned char* bytes, int count);
    // Runs call (another exported function) with its writes watched.
    template <typename Call>
    void callWatched(Call&& call);
    // Whether the tag gathered so far is exactly text.
    bool tagIs(std::string_view text) const;
};

}  // namespace quilvane
