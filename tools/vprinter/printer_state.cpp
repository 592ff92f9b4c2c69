// SPDX-License-Identifier: LGPL-2.1-or-later
#include "printer_state.h"

#include <algorithm>

#include "code_page.h"

namespace quilvane::vprinter {

namespace {

std::string byteHex(std::uint8_t b) {
    return hexBytes(std::string(1, static_cast<char>(b)));
}

}  // namespace

PrinterState::PrinterState(Typeface& typeface, int paperWidth)
    : typeface_(typeface), page_(paperWidth) {
    initialize();
}

void PrinterState::initialize() {
    font_ = Font::A;
    bold_ = false;
    underline_ = 0;
    widthScale_ = heightScale_ = 1;
    reverse_ = false;
    alignment_ = 0;
    codePage_ = kDefaultCodePage;
    lineSpacing_ = 30;
    rightSpacing_ = 0;
    leftMargin_ = 0;
    printWidth_ = page_.width();
    tabs_.clear();
    for (int column = 8; column < 64; column += 8) tabs_.push_back(column);
    hriPosition_ = 0;
    hriFont_ = Font::A;
    barHeight_ = 162;
    moduleWidth_ = 3;
    page_.clearLine();
}

std::string PrinterState::takeReplies() {
    std::string out;
    out.swap(replies_);
    return out;
}

std::vector<Receipt> PrinterState::takeReceipts() {
    std::vector<Receipt> out;
    out.swap(receipts_);
    return out;
}

Receipt PrinterState::peek(bool withPaper) const {
    Receipt receipt;
    receipt.number = receiptNumber_ + 1;
    if (withPaper)
        receipt.paper = page_.paperSoFar();
    else
        receipt.paper.height = page_.height();
    receipt.paper.width = page_.width();
    receipt.text = page_.lines();
    // The newest events: enough to show what is going on.
    std::size_t from = events_.size() > kPeekEvents ? events_.size() - kPeekEvents : 0;
    receipt.events.assign(events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end());
    return receipt;
}

bool PrinterState::receiptStarted() const {
    return events_.size() > notes_ || page_.height() > 0 || !page_.lineEmpty();
}

Receipt PrinterState::finishReceipt() {
    if (!page_.lineEmpty()) page_.printLine(layout(), lineSpacing_);
    for (const Page::SymbolArea& a : page_.symbolsWithoutQuietZone())
        warn("quiet-zone", {{"symbology", a.name},
                            {"reason", "ink closer to the symbol than its quiet zone of " +
                                           number(a.quietX) + " dots"}});
    if (!warnings_.empty()) {
        std::size_t total = 0;
        std::vector<std::pair<std::string, std::string>> counts;
        for (const auto& [check, n] : warnings_) {
            total += n;
            counts.emplace_back(check, number(static_cast<long>(n)));
        }
        counts.insert(counts.begin(), {"warnings", number(static_cast<long>(total))});
        events_.push_back(Event("lint", std::move(counts)));
        warnings_.clear();
    }
    if (page_.overflowed())
        events_.push_back(
            Event("paper-limit",
                  {{"reason", "receipt longer than " + number(Page::kMaxHeight) + " dots or " +
                                  number(Page::kMaxLines) + " lines; the rest was not drawn"}}));
    if (droppedEvents_)
        events_.push_back(
            Event("dropped", {{"events", number(static_cast<long>(droppedEvents_))}}));
    droppedEvents_ = 0;
    Receipt receipt = page_.take();
    receipt.number = ++receiptNumber_;
    receipt.events = std::move(events_);
    events_.clear();
    notes_ = 0;
    return receipt;
}

void PrinterState::cut(const std::string& kind) {
    // Kept even in a receipt that keeps no more events: it ends the receipt.
    events_.push_back(Event("cut", {{"mode", kind}}));
    receipts_.push_back(finishReceipt());
}

Layout PrinterState::layout() const {
    Layout l;
    l.leftMargin = leftMargin_;
    l.printWidth = printWidth_;
    l.alignment = alignment_;
    return l;
}

int PrinterState::printArea() const {
    int left = std::clamp(leftMargin_, 0, page_.width());
    return std::clamp(printWidth_, 0, page_.width() - left);
}

void PrinterState::ignored(const Command& command, const std::string& why) {
    // Parameters a printer does not take (as opposed to what this printer
    // only does not draw) are the linter's too.
    bool outOfRange = why.find("out of range") != std::string::npos ||
                      why.rfind("no such", 0) == 0 || why.rfind("store with m", 0) == 0;
    if (outOfRange)
        warn("out-of-range",
             {{"name", commandName(command)}, {"bytes", hexBytes(command.bytes)}, {"reason", why}});
    if (eventsFull()) return;
    event(Event(
        "ignored",
        {{"name", commandName(command)}, {"bytes", hexBytes(command.bytes)}, {"reason", why}}));
}

void PrinterState::warn(const std::string& check,
                        std::vector<std::pair<std::string, std::string>> fields) {
    ++warnings_[check];
    if (eventsFull()) return;
    fields.insert(fields.begin(), {"check", check});
    event(Event("warning", std::move(fields)));
}

void PrinterState::apply(const Command& command) {
    switch (command.kind) {
        case CommandKind::Text:
            if (!eventsFull())
                event(Event("text", [&] {
                    std::string decoded;
                    for (unsigned char c : command.bytes) decoded += utf8(decodeByte(codePage_, c));
                    return std::vector<std::pair<std::string, std::string>>{{"text", decoded}};
                }()));
            text(command.bytes);
            return;
        case CommandKind::Unknown:
            if (!eventsFull()) event(Event("unknown", {{"bytes", hexBytes(command.bytes)}}));
            warn("unknown-command",
                 {{"bytes", hexBytes(command.bytes)}, {"reason", "no command the printer knows"}});
            return;
        case CommandKind::Truncated:
            event(Event("truncated", {{"bytes", hexBytes(command.bytes)}}));
            return;
        case CommandKind::Oversized:
            event(Event("oversized",
                        {{"name", commandName(command)}, {"bytes", hexBytes(command.bytes)}}));
            return;
        default:
            break;
    }
    if (!eventsFull())
        event(
            Event("command", {{"name", commandName(command)}, {"bytes", hexBytes(command.bytes)}}));
    switch (command.kind) {
        case CommandKind::Control:
            switch (command.intro) {
                case 0x0A:
                    lineFeed(lineSpacing_);
                    break;
                case 0x09: {
                    // Move to the next tab position, in columns of the current font.
                    int column = metricsOf(font_).width * widthScale_ + rightSpacing_;
                    int at = page_.lineX() / std::max(1, column);
                    for (int tab : tabs_)
                        if (tab > at) {
                            if (tab * column <= printArea()) page_.setLineX(tab * column);
                            break;
                        }
                    break;
                }
                // CR prints nothing on a printer without automatic line feed;
                // NUL and the other control bytes are ignored.
                default:
                    break;
            }
            return;
        case CommandKind::Escape:
            escape(command);
            return;
        case CommandKind::Group:
            group(command);
            return;
        case CommandKind::RealTime:
            realTime(command);
            return;
        case CommandKind::FieldSep:
            fieldSep(command);
            return;
        default:
            return;
    }
}

void PrinterState::text(const std::string& bytes) {
    for (unsigned char c : bytes) printCharacter(decodeByte(codePage_, c));
}

void PrinterState::printCharacter(char32_t c) {
    // A receipt at its longest takes nothing more: skip the drawing.
    if (page_.full()) {
        page_.noteOverflow();
        return;
    }
    FontMetrics m = metricsOf(font_);
    Bitmap cell = typeface_.cell(c, font_, bold_);
    // The character cell with its right spacing, then the modes that change it.
    Bitmap glyph(m.width + rightSpacing_, m.height);
    glyph.draw(cell, 0, 0);
    for (int row = 0; row < underline_; ++row)
        for (int x = 0; x < glyph.width; ++x) glyph.set(x, m.height - 1 - row);
    if (reverse_)
        for (auto& dot : glyph.dots) dot ^= 1;
    if (widthScale_ > 1 || heightScale_ > 1) glyph = glyph.scaled(widthScale_, heightScale_);
    // A character that does not fit ends the line; it starts the next one.
    if (page_.lineX() + glyph.width > printArea() && !page_.lineEmpty()) {
        if (!lineWrapped_) wrapWarning();
        lineFeed(lineSpacing_);
        lineWrapped_ = true;  // one warning for the whole line
    }
    if (glyph.width > printArea()) return;
    page_.place(glyph, glyph.width, utf8(c), m.width);
}

void PrinterState::wrapWarning() {
    // Hosts lay receipts out for 80 mm paper unless told otherwise: on a
    // narrower roll, a line that reaches its edge was most likely laid out
    // for a wider one, which the reason says in columns.
    int width = page_.width();
    if (width < kPaper80Dots && std::clamp(leftMargin_, 0, width) + printArea() == width) {
        warn("text-past-paper",
             {{"reason", "a line of text past the edge of the paper: " +
                             number(paperMillimetres(width)) + " mm paper prints " + number(width) +
                             " dots, " + number(width / metricsOf(Font::A).width) +
                             " columns in font A or " + number(width / metricsOf(Font::B).width) +
                             " in font B; the printer wrapped it (was it laid out for 80 mm "
                             "paper?)"}});
        return;
    }
    warn("text-too-wide", {{"reason", "a line wider than the print area of " + number(printArea()) +
                                          " dots, wrapped"}});
}

void PrinterState::lineFeed(int feed) {
    page_.printLine(layout(), feed);
    lineWrapped_ = false;
}

void PrinterState::escape(const Command& command) {
    std::uint8_t n = command.arg(0);
    switch (command.code) {
        case '@':
            initialize();
            break;
        case '!':
            font_ = (n & 0x01) ? Font::B : Font::A;
            bold_ = n & 0x08;
            heightScale_ = (n & 0x10) ? 2 : 1;
            widthScale_ = (n & 0x20) ? 2 : 1;
            underline_ = (n & 0x80) ? 1 : 0;
            break;
        case 'E':
        case 'G':
            bold_ = n & 1;
            break;
        case 'M':
            if (n == 0 || n == 48)
                font_ = Font::A;
            else if (n == 1 || n == 49)
                font_ = Font::B;
            else
                ignored(command, "no such font");
            break;
        case '-':
            if (n <= 2)
                underline_ = n;
            else if (n >= 48 && n <= 50)
                underline_ = n - 48;
            else
                ignored(command, "no such underline mode");
            break;
        case 'a':
            if (n <= 2)
                alignment_ = n;
            else if (n >= 48 && n <= 50)
                alignment_ = n - 48;
            else
                ignored(command, "no such alignment");
            break;
        case 't': {
            int page = codePageOfTable(n);
            if (page)
                codePage_ = page;
            else
                ignored(command, "no such character code table");
            break;
        }
        case ' ':
            rightSpacing_ = n;
            break;
        case '2':
            lineSpacing_ = 30;
            break;
        case '3':
            lineSpacing_ = n;
            break;
        case 'd':
            for (int i = 0; i < std::max<int>(n, 1); ++i) lineFeed(n == 0 ? 0 : lineSpacing_);
            break;
        case 'J':
            lineFeed(n);
            break;
        case 'e':
        case 'K':
            ignored(command, "reverse feed");
            break;
        case '$':
            page_.setLineX(command.arg(0) | (command.arg(1) << 8));
            break;
        case '\\': {
            auto step = static_cast<std::int16_t>(command.arg(0) | (command.arg(1) << 8));
            int x = page_.lineX() + step;
            if (x >= 0 && x <= printArea()) page_.setLineX(x);
            break;
        }
        case 'D': {
            tabs_.clear();
            std::string args = command.args();
            for (unsigned char c : args)
                if (c != 0 && (tabs_.empty() || c > tabs_.back())) tabs_.push_back(c);
            break;
        }
        case 'p': {
            int pin = (command.arg(0) & 1) ? 5 : 2;
            drawerPulse(command, pin, command.arg(1) * 2, command.arg(2) * 2);
            break;
        }
        case 'i':
            cut("full");
            break;
        case 'm':
            cut("partial");
            break;
        case '*':
            columnImage(command);
            break;
        case '(':
            ignored(command, "not drawn");
            break;
        default:
            break;  // modes without effect on the paper (ESC { , ESC R, ESC c ...)
    }
}

void PrinterState::group(const Command& command) {
    std::uint8_t n = command.arg(0);
    switch (command.code) {
        case '!':
            widthScale_ = ((n >> 4) & 7) + 1;
            heightScale_ = (n & 7) + 1;
            break;
        case 'B':
            reverse_ = n & 1;
            break;
        case 'V': {
            std::uint8_t m = n;
            bool full = m == 0 || m == 48 || m == 65 || m == 97 || m == 103;
            // The feeding forms move the paper to the cutting position, n dots more.
            if (m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104)
                page_.feed(command.arg(1));
            cut(full ? "full" : "partial");
            break;
        }
        case 'I':
            identification(command);
            break;
        case 'H':
            if (n <= 3)
                hriPosition_ = n;
            else if (n >= 48 && n <= 51)
                hriPosition_ = n - 48;
            else
                ignored(command, "no such HRI position");
            break;
        case 'f':
            hriFont_ = (n == 1 || n == 49) ? Font::B : Font::A;
            break;
        case 'h':
            if (n >= 1)
                barHeight_ = n;
            else
                ignored(command, "bar height 0");
            break;
        case 'w':
            if (n >= 1 && n <= 6)
                moduleWidth_ = n;
            else if (n >= 68 && n <= 76)
                moduleWidth_ = n - 66;  // the 1.5-step widths, rounded
            else
                ignored(command, "no such module width");
            break;
        case 'L':
            leftMargin_ = command.arg(0) | (command.arg(1) << 8);
            break;
        case 'W':
            printWidth_ = command.arg(0) | (command.arg(1) << 8);
            break;
        case 'k':
            barcode(command);
            break;
        case 'v':
            rasterImage(command);
            break;
        case '(':
            if (command.arg(0) == 'k')
                symbolCommand(command);
            else if (command.arg(0) == 'L')
                graphicsCommand(command, command.bytes.substr(5));
            else if (command.arg(0) == 'H')
                responseRequest(command);
            else
                ignored(command, "not drawn");
            break;
        case 'a':
            automaticStatusBack(command);
            break;
        case '8':
            graphicsCommand(command, command.bytes.substr(7));
            break;
        case 'r': {
            // GS r: paper sensor (n 1) or drawer (n 2) status.
            if (scripted(command, "GS r " + number(n))) break;
            if (n == 1 || n == 49) {
                std::uint8_t reply =
                    (status.paperNearEnd ? 0x03 : 0) | (status.paperEnd ? 0x0C : 0);
                replies_ += static_cast<char>(reply);
                event(Event("status", {{"request", "GS r 1"}, {"reply", byteHex(reply)}}));
            } else if (n == 2 || n == 50) {
                std::uint8_t reply = status.drawerHigh ? 0x01 : 0;
                replies_ += static_cast<char>(reply);
                event(Event("status", {{"request", "GS r 2"}, {"reply", byteHex(reply)}}));
            }
            break;
        }
        case '*':
        case '/':
            ignored(command, "downloaded bit images are not drawn");
            break;
        default:
            break;
    }
}

void PrinterState::realTime(const Command& command) {
    switch (command.code) {
        case 0x04:
            statusRequest(command, command.arg(0));
            break;
        case 0x14:
            if (command.arg(0) == 1) {
                // DLE DC4 1 m t: a pulse of t x 100 ms on the connector pin of m.
                int pin = (command.arg(1) & 1) ? 5 : 2;
                int t = command.arg(2);
                if (t >= 1 && t <= 8)
                    drawerPulse(command, pin, t * 100, t * 100);
                else
                    ignored(command, "pulse time out of range");
            }
            break;
        default:
            break;
    }
}

void PrinterState::fieldSep(const Command& command) {
    if (command.code == 'p' || command.code == 'q' || command.code == '(')
        ignored(command, "stored images are not drawn");
}

void PrinterState::drawerPulse(const Command& command, int pin, int onMs, int offMs) {
    event(Event("drawer", {{"name", commandName(command)},
                           {"pin", number(pin)},
                           {"on_ms", number(onMs)},
                           {"off_ms", number(offMs)}}));
}

bool PrinterState::scripted(const Command& command, const std::string& request) {
    auto found = scriptedReplies.find(command.bytes);
    if (found == scriptedReplies.end()) return false;
    replies_ += found->second;
    event(Event("scripted", {{"request", request}, {"reply", hexBytes(found->second)}}));
    return true;
}

int statusReply(const PaperStatus& status, int n) {
    bool offline = status.offline || status.coverOpen || status.paperEnd;
    int reply = 0x12;  // bits 1 and 4 are always set
    switch (n) {
        case 1:
            if (status.drawerHigh) reply |= 0x04;
            if (offline) reply |= 0x08;
            return reply;
        case 2:
            if (status.coverOpen) reply |= 0x04;
            if (status.paperEnd) reply |= 0x20;
            return reply;
        case 3:
            return reply;
        case 4:
            if (status.paperNearEnd) reply |= 0x0C;
            if (status.paperEnd) reply |= 0x60;
            return reply;
        default:
            return -1;
    }
}

void PrinterState::statusRequest(const Command& command, int n) {
    if (scripted(command, "DLE EOT " + number(n))) return;
    int answer = statusReply(status, n);
    if (answer < 0) {
        ignored(command, "no such status");
        return;
    }
    auto reply = static_cast<std::uint8_t>(answer);
    replies_ += static_cast<char>(reply);
    event(Event("status", {{"request", "DLE EOT " + number(n)}, {"reply", byteHex(reply)}}));
}

// GS ( H fn 48, 1D 28 48 06 00 30 30 d1 d2 d3 d4: the process ID response.
// The printer keeps the four bytes d1 to d4 with the data before them and
// sends back 37 22 d1 d2 d3 d4 00 once that data is processed (printing
// data: once it is printed). Here the commands are applied in the order they
// came, so the reply goes out when the command's turn comes: after
// everything before it was drawn, and on a printer that holds its input
// while stopped only once it prints again. The printers' references take
// pL pH 6 and m 48 only, and each of d1 to d4 from 20h to 7Eh (digits are
// within that); other values are refused without a reply. The other
// functions (fn 49, the offline response) are taken by their length and not
// answered.
void PrinterState::responseRequest(const Command& command) {
    std::size_t size = command.arg(1) | (std::size_t(command.arg(2)) << 8);
    if (command.arg(3) != 48) {
        ignored(command, "no reply from this function");
        return;
    }
    if (!answersProcessId) {
        ignored(command, "process ID response switched off");
        return;
    }
    std::string id = command.bytes.size() >= 11 ? command.bytes.substr(7, 4) : std::string();
    bool valid = size == 6 && command.arg(4) == 48 && id.size() == 4;
    for (unsigned char c : id) valid = valid && c >= 0x20 && c <= 0x7E;
    if (!valid) {
        ignored(command, "process ID parameters out of range");
        return;
    }
    if (scripted(command, "GS ( H 48")) return;
    std::string reply = "\x37\x22" + id + std::string(1, '\0');
    replies_ += reply;
    event(Event("process-id", {{"id", id}, {"reply", hexBytes(reply)}}));
}

// GS a n: automatic status back. n selects the kinds of status whose change
// sends a packet: bit 0 the drawer sensor, bit 1 online or offline (the
// cover among them), bit 2 errors, bit 3 the paper sensors; 0 turns it off.
// Turning it on sends the packet once; each packet carries the whole state.
void PrinterState::automaticStatusBack(const Command& command) {
    asbMask_ = command.arg(0) & 0x0F;
    if (asbMask_ == 0) {
        event(Event("asb", {{"enabled", "off"}}));
        return;
    }
    sendAutomaticStatus("enabled", false);
}

void PrinterState::sendAutomaticStatus(const std::string& reason, bool asNote) {
    asbLast_ = automaticStatus(status);
    replies_ += asbLast_;
    Event e("asb", {{"reason", reason}, {"packet", hexBytes(asbLast_)}});
    if (asNote)
        note(std::move(e));
    else
        event(std::move(e));
}

void PrinterState::statusChanged(const PaperStatus& before) {
    if (asbMask_ == 0) return;
    auto stopped = [](const PaperStatus& s) { return s.offline || s.coverOpen || s.paperEnd; };
    bool drawer = before.drawerHigh != status.drawerHigh;
    bool online = stopped(before) != stopped(status) || before.offline != status.offline ||
                  before.coverOpen != status.coverOpen;
    bool paper = before.paperNearEnd != status.paperNearEnd || before.paperEnd != status.paperEnd;
    if (!((drawer && (asbMask_ & 0x01)) || (online && (asbMask_ & 0x02)) ||
          (paper && (asbMask_ & 0x08))))
        return;
    // The switches that changed, by the names the program and the live view use.
    std::string reason;
    auto add = [&](bool changed, const char* name) {
        if (!changed) return;
        if (!reason.empty()) reason += ',';
        reason += name;
    };
    add(before.offline != status.offline, "offline");
    add(before.coverOpen != status.coverOpen, "cover-open");
    add(before.paperNearEnd != status.paperNearEnd, "paper-near-end");
    add(before.paperEnd != status.paperEnd, "paper-end");
    add(drawer, "drawer");
    sendAutomaticStatus(reason, true);
}

std::string automaticStatus(const PaperStatus& status) {
    bool offline = status.offline || status.coverOpen || status.paperEnd;
    std::string packet(4, '\0');
    packet[0] = static_cast<char>(0x10 | (status.drawerHigh ? 0x04 : 0) | (offline ? 0x08 : 0) |
                                  (status.coverOpen ? 0x20 : 0));
    packet[2] = static_cast<char>((status.paperNearEnd ? 0x03 : 0) | (status.paperEnd ? 0x0C : 0));
    return packet;
}

void PrinterState::identification(const Command& command) {
    if (scripted(command, "GS I " + std::string(1, static_cast<char>(command.arg(0))))) return;
    std::string text;
    switch (command.arg(0)) {
        case 'C':
            text = identity.model;
            break;
        case 'A':
            text = identity.firmware;
            break;
        case 'D':
            text = identity.date;
            break;
        default:
            ignored(command, "no such printer information");
            return;
    }
    std::string reply = "_" + text + std::string(1, '\0');
    replies_ += reply;
    event(Event("identification",
                {{"request", "GS I " + std::string(1, static_cast<char>(command.arg(0)))},
                 {"reply", text}}));
}

}  // namespace quilvane::vprinter
