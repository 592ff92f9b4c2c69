// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's code pages and the host's text encodings: hosts hold text in
// UTF-8 or Windows-1252, printers print one of a few single-byte code pages.
// The tables are the library's own, so both builds convert alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quilvane {

class DeviceInterfaceCOM;

// The encoding of the text a host hands to the printing functions.
enum class TextEncoding {
    Unchanged,  // the bytes go to the printer as they are
    Utf8,
    Cp1252,
};

// Whether page is one of the code pages the library converts to: 437, 850,
// 858, 860, 1252.
bool isKnownCodePage(int page);

// The character at byte 0x80 + i of a known page (0 <= i < 128); 0 for a
// position the page leaves undefined or an unknown page.
std::uint32_t codePageCharacter(int page, unsigned char byte);

// The byte of a character in a known page: ASCII (below 0x80) maps to
// itself; 0 when the page lacks the character.
unsigned char codePageByte(int page, std::uint32_t codePoint);

// The table number that selects the page with ESC t (the usual ESC/POS
// numbering), -1 for an unknown page.
int codePageTableNumber(int page);

// Selects a known page on the printer: ESC t and its table number, the one
// command that both the port's open and VEK_DefineOpcao send. False when the
// write failed or the page has no table number.
bool selectCodePage(DeviceInterfaceCOM& device, int page);

// Turns host text into printer bytes as it arrives, byte by byte, so that a
// text sent in pieces (the tagged text between its tags) converts alike. It
// is the library's one UTF-8 decoder: the receipts' XML texts go through it
// too. A character the page lacks becomes "?". So does a broken UTF-8
// sequence, one "?" for each maximal part of it (the longest start of a
// well-formed sequence, or else a single byte), as the Unicode standard
// recommends: E2 82 41 is "?A", the surrogate ED A0 80 is "???". No byte of a
// broken sequence reaches the printer.
class HostTextConverter {
  public:
    // Told of each "?" just before it is put: the bytes it stands for, and
    // whether they are a whole character (one the page lacks) rather than a
    // broken sequence or a byte that is no character.
    using MissingHook =
        std::function<void(const unsigned char* bytes, std::size_t count, bool whole)>;

    HostTextConverter(TextEncoding encoding, int page) : encoding_(encoding), page_(page) {}

    void onMissing(MissingHook hook) { missing_ = std::move(hook); }

    // Appends to out the printer bytes that this host byte completes: none
    // while a UTF-8 sequence is under way, otherwise one, or two when the
    // byte breaks off a sequence (its "?" first).
    void put(unsigned char byte, std::string& out);
    // The text ends here (or is interrupted, as by a tag): an unfinished
    // UTF-8 sequence becomes "?".
    void finish(std::string& out);

  private:
    void putCharacter(std::uint32_t codePoint, const unsigned char* bytes, std::size_t count,
                      std::string& out) const;
    void putMissing(const unsigned char* bytes, std::size_t count, bool whole,
                    std::string& out) const;

    TextEncoding encoding_;
    int page_;
    MissingHook missing_;
    // The UTF-8 sequence under way: bytes still to come, the character so
    // far, the range the next byte must fall in, and the bytes taken.
    int pending_ = 0;
    std::uint32_t codePoint_ = 0;
    unsigned char lower_ = 0x80;
    unsigned char upper_ = 0xBF;
    unsigned char taken_[4] = {};
    std::size_t takenCount_ = 0;
};

// Host text to printer bytes with the library's options (CodificacaoTexto,
// PaginaCodigo); the text unchanged when no host encoding is set.
std::string hostTextToPrinter(const char* text, std::size_t length);

// Whether host text is converted at all (an encoding is set).
bool convertsHostText();

}  // namespace quilvane
