// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's state: the print modes that the commands set, the stored
// symbol and graphics data, the paper and cover state that status requests
// report, and the page the printing goes to. It applies the parser's
// commands one by one, collects the replies a printer sends back, and ends
// a receipt at every cut.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bitmap.h"
#include "command.h"
#include "event.h"
#include "font.h"
#include "page.h"
#include "symbols.h"

namespace quilvane::vprinter {

// A number as the events write it.
inline std::string number(long n) {
    return std::to_string(n);
}

// The sensors and switches behind the DLE EOT status replies.
struct PaperStatus {
    bool offline = false;
    bool coverOpen = false;
    bool paperNearEnd = false;
    bool paperEnd = false;
    bool drawerHigh = true;  // drawer connector pin 3 at high level
};

// The texts of the GS I replies, each sent as "_", the text and a zero byte.
struct Identity {
    static constexpr const char* kModel = "VPRINTER-80";
    // A model the library prints 64 columns for.
    static constexpr const char* kWideModel = "GP-80300";
    std::string model = kModel;
    std::string firmware = "V1.3AC";
    std::string date = "2023-05-17";
};

// The byte a printer in that state answers to DLE EOT n (1 to 4); -1 for
// another n.
int statusReply(const PaperStatus& status, int n);

// The four bytes of an automatic status packet (GS a) for that state: the
// printer byte (bit 4 always set, bits 0, 1 and 7 never, which tells it from
// the one-byte replies), the error byte, the paper sensor byte and a
// reserved one.
std::string automaticStatus(const PaperStatus& status);

class PrinterState {
  public:
    // A printer with a roll of paperWidth printable dots (kPaper80Dots or
    // kPaper58Dots): the print area, centring and what is cut at the edge
    // follow it.
    explicit PrinterState(Typeface& typeface = sharedTypeface(), int paperWidth = kPaper80Dots);
    int paperWidth() const { return page_.width(); }

    void apply(const Command& command);

    // Replies produced since the last call, in order.
    std::string takeReplies();
    // Receipts ended by cuts since the last call.
    std::vector<Receipt> takeReceipts();
    // Ends the receipt in progress (at the end of a stream) and returns it;
    // printing what is left on the line first.
    Receipt finishReceipt();
    // The receipt in progress as it stands, not yet cut: its paper (when
    // withPaper; its size only otherwise), the lines printed, its newest
    // kPeekEvents events.
    static constexpr std::size_t kPeekEvents = 100;
    Receipt peek(bool withPaper) const;
    // Whether anything was printed or happened since the last receipt
    // (events added with note() do not count).
    bool receiptStarted() const;
    // The number of the newest receipt ended, 0 before the first; the next
    // is numbered one more. Settable, so that a printer started again
    // continues the numbers of the receipts it wrote before.
    int lastReceiptNumber() const { return receiptNumber_; }
    void setLastReceiptNumber(int number) { receiptNumber_ = number; }
    // The bytes the page of the receipt in progress holds (Page::bytesHeld).
    std::size_t pageBytesHeld() const { return page_.bytesHeld(); }
    // Records an event about the printer rather than the paper, such as a
    // connection's end: kept with the receipt in progress, but not one that
    // starts a receipt on its own (unless startsReceipt).
    void note(Event e, bool startsReceipt = false) {
        if (eventsFull()) return;
        events_.push_back(std::move(e));
        if (!startsReceipt) ++notes_;
    }

    PaperStatus status;
    Identity identity;
    // Replies that go out instead of the printer's own answer, by the bytes
    // of the request (GS I n, DLE EOT n, GS r n); an empty one keeps the
    // printer silent. For testing hosts against printers that answer late,
    // wrongly or not at all.
    std::map<std::string, std::string> scriptedReplies;

    // Rows of GS ( L graphics the print buffer holds.
    static constexpr int kMaxGraphicsHeight = 32000;
    // Events kept for one receipt; more are counted in one "dropped" event.
    static constexpr std::size_t kMaxEvents = 100000;

    // Whether the printer answers GS ( H fn 48 with its process ID
    // response; off, it takes the command and stays silent, as printers
    // that do not know it do.
    bool answersProcessId = true;

    // ESC @: print modes and settings back to their power-on values.
    void initialize();

    // After a change of the sensors and switches from `before`: the
    // automatic status packet, when GS a asked for the kind of status that
    // changed (recorded as an "asb" event that starts no receipt).
    void statusChanged(const PaperStatus& before);
    // The status kinds GS a enabled (its n, bits 0 to 3), 0 when off.
    int automaticStatusMask() const { return asbMask_; }
    // The newest automatic status packet sent, empty before the first.
    const std::string& lastAutomaticStatus() const { return asbLast_; }

  private:
    void event(Event e) {
        if (eventsFull()) return;
        events_.push_back(std::move(e));
    }
    // Whether the receipt holds all the events it keeps; counts the one
    // that is not kept, so callers can skip making it.
    bool eventsFull() {
        if (events_.size() < kMaxEvents) return false;
        ++droppedEvents_;
        return true;
    }
    bool scripted(const Command& command, const std::string& request);
    void ignored(const Command& command, const std::string& why);
    // A "warning" event of the receipt linter: what a real printer would
    // print badly or not at all. check names the rule ("quiet-zone",
    // "text-too-wide", "text-past-paper", "unknown-command", "out-of-range",
    // "qr-module-too-small", "larger-than-paper"); the receipt ends with a
    // "lint" event that counts them.
    void warn(const std::string& check, std::vector<std::pair<std::string, std::string>> fields);
    void text(const std::string& bytes);
    void printCharacter(char32_t c);
    // The linter's warning for a line that does not fit and wraps.
    void wrapWarning();
    void lineFeed(int feed);
    void cut(const std::string& kind);
    Layout layout() const;
    int printArea() const;

    void escape(const Command& command);
    void group(const Command& command);
    void realTime(const Command& command);
    void fieldSep(const Command& command);
    void statusRequest(const Command& command, int n);
    void identification(const Command& command);
    void responseRequest(const Command& command);
    void automaticStatusBack(const Command& command);
    void sendAutomaticStatus(const std::string& reason, bool asNote);
    void barcode(const Command& command);
    void symbolCommand(const Command& command);
    void graphicsCommand(const Command& command, const std::string& body);
    void rasterImage(const Command& command);
    void columnImage(const Command& command);
    void printSymbol(const Symbol& symbol, int moduleWidth, int rowHeight, const std::string& data);
    // A symbol's data stored by GS ( k fn 80, until it is stored again.
    struct StoredSymbol {
        std::string data;
        bool stored = false;
    };
    // What fn 81 prints: the symbol and the size of its modules in dots.
    struct PrintedSymbol {
        Symbol symbol;
        int moduleWidth;
        int rowHeight;
    };
    void storeOrPrint(const Command& command, int fn, const std::string& params,
                      StoredSymbol& memory, const char* symbology, const char* label,
                      const std::function<PrintedSymbol()>& encode);
    void drawBarcode(const Symbol& symbol);
    void drawerPulse(const Command& command, int pin, int onMs, int offMs);

    Typeface& typeface_;
    Page page_;
    std::vector<Event> events_;
    std::size_t droppedEvents_ = 0;
    std::size_t notes_ = 0;                        // events of events_ added with note()
    std::map<std::string, std::size_t> warnings_;  // of the receipt, by check
    bool lineWrapped_ = false;                     // the line being filled was wrapped
    std::vector<Receipt> receipts_;
    std::string replies_;
    int receiptNumber_ = 0;
    int asbMask_ = 0;      // GS a n: the status kinds sent on their own
    std::string asbLast_;  // the newest packet sent

    // Print modes.
    Font font_ = Font::A;
    bool bold_ = false;
    int underline_ = 0;  // dots, 0 to 2
    int widthScale_ = 1, heightScale_ = 1;
    bool reverse_ = false;
    int alignment_ = 0;
    int codePage_ = 0;
    int lineSpacing_ = 30;
    int rightSpacing_ = 0;
    int leftMargin_ = 0;
    int printWidth_ = kPaper80Dots;
    std::vector<int> tabs_;  // in columns

    // GS k settings.
    int hriPosition_ = 0;
    Font hriFont_ = Font::A;
    int barHeight_ = 162;
    int moduleWidth_ = 3;

    // GS ( k symbol settings and memory.
    int qrModuleSize_ = 3;
    QrOptions qr_;
    StoredSymbol qrMemory_;
    Pdf417Options pdf417_;
    int pdf417ModuleWidth_ = 3;
    int pdf417RowHeight_ = 3;  // in module widths
    StoredSymbol pdf417Memory_;

    // GS ( L graphics in the print buffer.
    Bitmap graphics_;
    bool graphicsStored_ = false;
};

}  // namespace quilvane::vprinter
