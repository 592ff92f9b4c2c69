// SPDX-License-Identifier: LGPL-2.1-or-later
// PDF417 and QR code symbols encoded by the printer (GS ( k): options, store
// the data, print the stored symbol.
#include <cstring>
#include <vector>

#include "commands/printer_command.h"
#include "frame/call_frame.h"
#include "frame/options.h"
#include "images/qr_code_bitmap.h"

namespace quilvane {
namespace {

constexpr unsigned char kPdf417 = 0x30;
constexpr unsigned char kQrCode = 0x31;
// The 16-bit count field covers the data and three function bytes.
constexpr std::size_t kMaxSymbolData = 65532;

bool send(const std::vector<unsigned char>& bytes) {
    return libraryState().currentDevice->write(bytes.data(), static_cast<int>(bytes.size())) == 0;
}

std::vector<unsigned char> function(unsigned char symbol, unsigned char fn,
                                    std::initializer_list<unsigned char> parameters) {
    std::size_t count = 2 + parameters.size();
    std::vector<unsigned char> bytes;
    bytes.reserve(7 + parameters.size());
    for (unsigned char b :
         {static_cast<unsigned char>(0x1D), static_cast<unsigned char>(0x28),
          static_cast<unsigned char>(0x6B), static_cast<unsigned char>(count & 0xFF),
          static_cast<unsigned char>(count >> 8), symbol, fn})
        bytes.push_back(b);
    for (unsigned char b : parameters) bytes.push_back(b);
    return bytes;
}

// The eight commands of one symbol; options are the three after centring.
int printSymbol(unsigned char symbol, const std::vector<unsigned char> (&options)[3],
                const char* data) {
    std::size_t length = data ? std::strlen(data) : 0;
    // Longer data cannot be described by the count field: send nothing.
    if (length > kMaxSymbolData) return 0;

    std::vector<unsigned char> store = function(symbol, 0x50, {0x30});
    std::size_t count = length + 3;
    store[3] = static_cast<unsigned char>(count & 0xFF);
    store[4] = static_cast<unsigned char>(count >> 8);
    store.reserve(store.size() + length);
    for (std::size_t i = 0; i < length; ++i) store.push_back(static_cast<unsigned char>(data[i]));

    const std::vector<unsigned char> sequence[] = {
        {command::kAlignCentre.bytes, command::kAlignCentre.bytes + 3},
        options[0],
        options[1],
        options[2],
        function(symbol, 0x52, {0x30}),  // size information; nothing is read back
        store,
        function(symbol, 0x51, {0x30}),  // print the stored symbol
        {command::kAlignLeft.bytes, command::kAlignLeft.bytes + 3},
    };
    // The first write that fails ends the call.
    for (const std::vector<unsigned char>& next : sequence)
        if (!send(next)) return 0;
    return 1;
}

// The module size the QR code is printed with: the host's, unless the host
// chose a paper and that makes the symbol wider than it (a printer then
// prints nothing); without a chosen paper the host's size goes as it is.
// then the largest that keeps the symbol and its quiet zone of four modules
// a side on the paper, or the symbol alone at one dot a module. The symbol
// is measured as its data in byte mode, at the host's level (an unknown
// level as H, the largest).
unsigned char qrModuleSize(int moduleSize, unsigned char level, const char* data) {
    unsigned char asked = static_cast<unsigned char>(moduleSize & 0xFF);
    std::size_t length = data ? std::strlen(data) : 0;
    if (!paperWidthChosen()) return asked;
    if (asked < 1 || asked > 16 || length == 0 || length > kMaxSymbolData) return asked;
    int known = level >= 48 && level <= 51 ? level - 48 : 3;
    int modules = qrCodeModules(data, static_cast<int>(length), known);
    int dots = paperDots();
    if (modules <= 0 || modules * asked <= dots) return asked;
    int fitting = dots / (modules + 8);
    if (fitting < 1) fitting = 1;
    return static_cast<unsigned char>(fitting < asked ? fitting : asked);
}

}  // namespace
}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ImprimeCodigoBarrasPDF417, (const char* data), (data)) {
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            const std::vector<unsigned char> options[3] = {
                function(kPdf417, 0x43, {0x03}),        // module width 3 dots
                function(kPdf417, 0x45, {0x31}),        // error correction
                function(kPdf417, 0x41, {0x32, 0x00}),  // number of columns
            };
            return printSymbol(kPdf417, options, data);
        },
        "%s", data);
}

QUILVANE_EXPORT(ImprimeCodigoBarrasQRCODE,
                (int errorCorrectionLevel, int moduleSize, int extra1, int extra2, int extra3,
                 const char* data),
                (errorCorrectionLevel, moduleSize, extra1, extra2, extra3, data)) {
    // The three further values are only logged.
    return callFrame(
        kExportName, Gate::Port,
        [&] {
            // '0' + level, in unsigned arithmetic: any level gives its low byte,
            // none overflows.
            unsigned char level = static_cast<unsigned char>(
                (48u + static_cast<unsigned>(errorCorrectionLevel)) & 0xFFu);
            const std::vector<unsigned char> options[3] = {
                function(kQrCode, 0x43, {qrModuleSize(moduleSize, level, data)}),
                function(kQrCode, 0x45, {level}), function(kQrCode, 0x41, {0x32, 0x00}),  // model 2
            };
            return printSymbol(kQrCode, options, data);
        },
        "%d, %d, %d, %d, %d, %s", errorCorrectionLevel, moduleSize, extra1, extra2, extra3, data);
}
