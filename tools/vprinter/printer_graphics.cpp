// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer state's graphics and symbol commands: linear barcodes (GS k),
// the QR code and PDF417 (GS ( k), stored graphics (GS ( L, GS 8 L), raster
// images (GS v 0) and bit images (ESC *).
#include <algorithm>

#include "printer_state.h"

namespace quilvane::vprinter {

void PrinterState::barcode(const Command& command) {
    int m = command.arg(0);
    std::string data =
        m <= 6 ? command.bytes.substr(3, command.bytes.size() - 4) : command.bytes.substr(4);
    Symbol symbol = encodeLinear(m, data);
    if (!symbol.ok()) {
        event(Event("refused",
                    {{"name", "GS k"}, {"symbology", symbol.name}, {"reason", symbol.error}}));
        return;
    }
    drawBarcode(symbol);
}

void PrinterState::drawBarcode(const Symbol& symbol) {
    int width = symbol.modules.width * moduleWidth_;
    if (width > printArea()) {
        event(Event("refused", {{"name", "GS k"},
                                {"symbology", symbol.name},
                                {"reason", "wider than the print area"}}));
        warn("larger-than-paper",
             {{"symbology", symbol.name},
              {"reason", number(width) + " dots wide, the print area " + number(printArea())}});
        return;
    }
    if (!page_.lineEmpty()) lineFeed(lineSpacing_);
    FontMetrics m = metricsOf(hriFont_);
    int textWidth = static_cast<int>(symbol.readable.size()) * m.width;
    bool above = hriPosition_ == 1 || hriPosition_ == 3;
    bool below = hriPosition_ == 2 || hriPosition_ == 3;
    int blockWidth = std::max(width, above || below ? std::min(textWidth, printArea()) : 0);
    int height = barHeight_ + (above ? m.height + 2 : 0) + (below ? m.height + 2 : 0);
    Bitmap block(blockWidth, height);
    int barsX = (blockWidth - width) / 2;
    int barsY = above ? m.height + 2 : 0;
    for (int x = 0; x < symbol.modules.width; ++x)
        if (symbol.modules.at(x, 0))
            block.fill(barsX + x * moduleWidth_, barsY, moduleWidth_, barHeight_);
    auto drawText = [&](int y) {
        int x = (blockWidth - std::min(textWidth, blockWidth)) / 2;
        for (unsigned char c : symbol.readable) {
            if (x + m.width > blockWidth) break;
            block.draw(typeface_.cell(c, hriFont_, false), x, y);
            x += m.width;
        }
    };
    if (above) drawText(0);
    if (below) drawText(barsY + barHeight_ + 2);
    int top = page_.height();
    int left = page_.printBlock(block, layout(), "[" + symbol.name + " " + symbol.readable + "]");
    // Linear codes need 10 modules of white on either side of the bars.
    if (left >= 0)
        page_.noteSymbol(
            {symbol.name, left + barsX, top + barsY, width, barHeight_, 10 * moduleWidth_, 0});
}

void PrinterState::printSymbol(const Symbol& symbol, int moduleWidth, int rowHeight,
                               const std::string& data) {
    if (!page_.lineEmpty()) lineFeed(lineSpacing_);
    bool qr = symbol.name == "QR";
    if (qr && moduleWidth < 3)
        warn("qr-module-too-small", {{"module", number(moduleWidth)},
                                     {"reason", "modules under 3 dots do not scan reliably"}});
    Bitmap image = symbol.modules.scaled(moduleWidth, rowHeight);
    if (image.width > printArea()) {
        event(Event("refused", {{"name", "GS ( k"},
                                {"symbology", symbol.name},
                                {"reason", "wider than the print area"}}));
        warn("larger-than-paper", {{"symbology", symbol.name},
                                   {"reason", number(image.width) + " dots wide, the print area " +
                                                  number(printArea())}});
        return;
    }
    int top = page_.height();
    int left = page_.printBlock(image, layout(), "[" + symbol.name + " " + data + "]");
    // A QR code needs 4 modules of white around it, PDF417 2.
    int quiet = (qr ? 4 : 2) * moduleWidth;
    if (left >= 0)
        page_.noteSymbol({symbol.name, left, top, image.width, image.height, quiet, quiet});
}

// GS ( k fn 80 stores a symbol's data (m 48), fn 81 prints what is stored:
// alike for the QR code and PDF417. label names the symbol in the reason
// ("no QR code data stored"), symbology in the refused event.
void PrinterState::storeOrPrint(const Command& command, int fn, const std::string& params,
                                StoredSymbol& memory, const char* symbology, const char* label,
                                const std::function<PrintedSymbol()>& encode) {
    if (fn == 80) {
        if (params.empty() || static_cast<std::uint8_t>(params[0]) != 48) {
            ignored(command, "store with m other than 48");
            return;
        }
        memory.data = params.substr(1);
        memory.stored = true;
        return;
    }
    if (!memory.stored) {
        ignored(command, std::string("no ") + label + " data stored");
        return;
    }
    PrintedSymbol printed = encode();
    if (!printed.symbol.ok()) {
        event(Event(
            "refused",
            {{"name", "GS ( k"}, {"symbology", symbology}, {"reason", printed.symbol.error}}));
        return;
    }
    printSymbol(printed.symbol, printed.moduleWidth, printed.rowHeight, memory.data);
}

// GS ( k pL pH cn fn parameters: cn 48 is PDF417, 49 QR code.
void PrinterState::symbolCommand(const Command& command) {
    std::string body = command.bytes.substr(5);
    if (body.size() < 2) {
        ignored(command, "no function");
        return;
    }
    auto cn = static_cast<std::uint8_t>(body[0]);
    auto fn = static_cast<std::uint8_t>(body[1]);
    std::string params = body.substr(2);
    auto param = [&](std::size_t i) -> int {
        return i < params.size() ? static_cast<std::uint8_t>(params[i]) : -1;
    };
    if (cn == 49) {  // QR code
        switch (fn) {
            case 65:  // model: 49 model 1, 50 model 2, 51 micro
                if (param(0) != 50) ignored(command, "only model 2 is drawn");
                break;
            case 67:
                if (param(0) >= 1 && param(0) <= 16)
                    qrModuleSize_ = param(0);
                else
                    ignored(command, "module size out of range");
                break;
            case 69:
                if (param(0) >= 48 && param(0) <= 51)
                    qr_.level = param(0) - 48;
                else
                    ignored(command, "error correction level out of range");
                break;
            case 80:
            case 81:
                storeOrPrint(command, fn, params, qrMemory_, "QR", "QR code", [&] {
                    return PrintedSymbol{encodeQr(qrMemory_.data, qr_), qrModuleSize_,
                                         qrModuleSize_};
                });
                break;
            case 82:
                ignored(command, "size information is not sent");
                break;
            default:
                ignored(command, "no such QR code function");
        }
        return;
    }
    if (cn == 48) {  // PDF417
        switch (fn) {
            case 65:
                if (param(0) >= 0 && param(0) <= 30)
                    pdf417_.columns = param(0);
                else
                    ignored(command, "number of columns out of range");
                break;
            case 66:
                if (param(0) == 0 || (param(0) >= 3 && param(0) <= 90))
                    pdf417_.rows = param(0);
                else
                    ignored(command, "number of rows out of range");
                break;
            case 67:
                if (param(0) >= 2 && param(0) <= 8)
                    pdf417ModuleWidth_ = param(0);
                else
                    ignored(command, "module width out of range");
                break;
            case 68:
                if (param(0) >= 2 && param(0) <= 8)
                    pdf417RowHeight_ = param(0);
                else
                    ignored(command, "row height out of range");
                break;
            case 69:
                // m 48: a level (n 48-56); m 49: a ratio of n x 10 percent,
                // left to the encoder.
                if (param(0) == 48 && param(1) >= 48 && param(1) <= 56)
                    pdf417_.level = param(1) - 48;
                else if (param(0) == 49 && param(1) >= 1 && param(1) <= 40)
                    pdf417_.level = -1;
                else
                    ignored(command, "error correction out of range");
                break;
            case 70:
                pdf417_.truncated = param(0) == 1;
                break;
            case 80:
            case 81:
                storeOrPrint(command, fn, params, pdf417Memory_, "PDF417", "PDF417", [&] {
                    return PrintedSymbol{encodePdf417(pdf417Memory_.data, pdf417_),
                                         pdf417ModuleWidth_, pdf417ModuleWidth_ * pdf417RowHeight_};
                });
                break;
            case 82:
                ignored(command, "size information is not sent");
                break;
            default:
                ignored(command, "no such PDF417 function");
        }
        return;
    }
    ignored(command, "symbol type not drawn");
}

// GS ( L and GS 8 L: body is m fn parameters.
void PrinterState::graphicsCommand(const Command& command, const std::string& body) {
    if (body.size() < 2 || static_cast<std::uint8_t>(body[0]) != 48) {
        ignored(command, "not a graphics function");
        return;
    }
    auto fn = static_cast<std::uint8_t>(body[1]);
    auto at = [&](std::size_t i) -> unsigned {
        return i < body.size() ? static_cast<std::uint8_t>(body[i]) : 0;
    };
    if (fn == 112) {
        // m fn a bx by c xL xH yL yH d...: raster graphics into the print buffer.
        if (body.size() < 10) {
            ignored(command, "graphics header incomplete");
            return;
        }
        unsigned tone = at(2), bx = at(3), by = at(4);
        int width = static_cast<int>(at(6) | (at(7) << 8));
        int height = static_cast<int>(at(8) | (at(9) << 8));
        int rowBytes = (width + 7) / 8;
        if (tone != 48 || (bx != 1 && bx != 2) || (by != 1 && by != 2) || width == 0 ||
            height == 0 || body.size() < 10 + std::size_t(rowBytes) * height) {
            ignored(command, "graphics parameters not drawn");
            return;
        }
        // The print buffer holds what fits across the paper and so many rows.
        int keptWidth = std::min(width, page_.width() / static_cast<int>(bx));
        int keptHeight = std::min(height, kMaxGraphicsHeight / static_cast<int>(by));
        Bitmap image(keptWidth, keptHeight);
        for (int y = 0; y < keptHeight; ++y)
            for (int x = 0; x < keptWidth; ++x)
                image.set(x, y, (at(10 + std::size_t(y) * rowBytes + x / 8) >> (7 - x % 8)) & 1);
        graphics_ = image.scaled(static_cast<int>(bx), static_cast<int>(by));
        graphicsStored_ = true;
        return;
    }
    if (fn == 50 || fn == 2) {
        if (!graphicsStored_) {
            ignored(command, "no graphics stored");
            return;
        }
        if (!page_.lineEmpty()) lineFeed(lineSpacing_);
        Bitmap image = graphics_;
        if (image.width > printArea()) {
            Bitmap cut(printArea(), image.height);
            cut.draw(image, 0, 0);
            image = cut;
        }
        page_.printBlock(
            image, layout(),
            "[image " + number(graphics_.width) + "x" + number(graphics_.height) + "]");
        graphicsStored_ = false;
        return;
    }
    ignored(command, "graphics function not drawn");
}

// GS v 0 m xL xH yL yH d: x bytes per row, y rows, the leftmost dot in the
// high bit.
void PrinterState::rasterImage(const Command& command) {
    int mode = command.arg(1) & 3;
    int rowBytes = command.arg(2) | (command.arg(3) << 8);
    int rows = command.arg(4) | (command.arg(5) << 8);
    if (rowBytes == 0 || rows == 0) {
        ignored(command, "empty raster image");
        return;
    }
    int sx = (mode & 1) ? 2 : 1, sy = (mode & 2) ? 2 : 1;
    // Dots beyond the print area are not printed, nor rows beyond the
    // longest receipt.
    int width = std::min(rowBytes * 8 * sx, printArea());
    if (!page_.lineEmpty()) lineFeed(lineSpacing_);
    int drawn = std::min(rows, (page_.room() + sy - 1) / sy);
    if (drawn < rows) page_.noteOverflow();
    if (drawn == 0) return;
    // A bit a dot: an image may be 65,535 rows long.
    Paper image(width, drawn * sy);
    const std::string& b = command.bytes;
    for (int y = 0; y < drawn; ++y)
        for (int x = 0; x * sx < width && x < rowBytes * 8; ++x) {
            auto byte = static_cast<std::uint8_t>(b[8 + std::size_t(y) * rowBytes + x / 8]);
            if ((byte >> (7 - x % 8)) & 1) image.fill(x * sx, y * sy, sx, sy);
        }
    page_.printBlock(image, layout(), "[image " + number(rowBytes * 8) + "x" + number(rows) + "]");
}

// ESC * m nL nH d: n columns of 8 or 24 dots, the top dot in the high bit,
// placed on the line like characters.
void PrinterState::columnImage(const Command& command) {
    int m = command.arg(0);
    int columns = command.arg(1) | (command.arg(2) << 8);
    int sx, sy, dots;
    switch (m) {
        case 0:
            sx = 2, sy = 3, dots = 8;
            break;
        case 1:
            sx = 1, sy = 3, dots = 8;
            break;
        case 32:
            sx = 2, sy = 1, dots = 24;
            break;
        case 33:
            sx = 1, sy = 1, dots = 24;
            break;
        default:
            ignored(command, "no such bit image mode");
            return;
    }
    if (columns == 0) return;
    int bytesPerColumn = dots / 8;
    Bitmap image(columns, dots);
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < dots; ++y) {
            auto byte = static_cast<std::uint8_t>(
                command.bytes[5 + std::size_t(x) * bytesPerColumn + y / 8]);
            image.set(x, y, (byte >> (7 - y % 8)) & 1);
        }
    image = image.scaled(sx, sy);
    int room = printArea() - page_.lineX();
    if (image.width > room) {
        // Columns beyond the print area are not printed.
        if (room <= 0) return;
        Bitmap cut(room, image.height);
        cut.draw(image, 0, 0);
        image = cut;
    }
    page_.place(image, image.width, "", 12);
}

}  // namespace quilvane::vprinter
