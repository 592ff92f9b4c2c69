// SPDX-License-Identifier: LGPL-2.1-or-later
// The state of a printer: the default printer's, which is all a host that
// never makes another has, and that of each printer a host makes.
#pragma once

#include <memory>
#include <mutex>

#include "frame/code_pages.h"
#include "frame/device_interface.h"

namespace quilvane {

enum class Diagnostics {
    StandardOutput,  // the host's standard output
    CallLog,         // records of the call log, when it is on
    None,
};

// The settings of VEK_DefineOpcao and of config.ini's option lines. A new
// printer starts with the default printer's as they are when it is made.
struct OptionSettings {
    // The option "TempoConexao": how long opening a network printer may take,
    // 0 for the operating system's own connect time-out; also how long each
    // wait on a printer queue's CUPS server may last.
    int connectTimeoutMs = 0;
    // The option "CodificacaoTexto": the encoding of the host's text, which
    // the text functions convert to codePage; Unchanged sends it as it is.
    TextEncoding hostTextEncoding = TextEncoding::Unchanged;
    // The option "PaginaCodigo": the printer's code page for that
    // conversion and for the receipt. codePageSelected tells that a host
    // named one, which the open then selects on the printer (and
    // VEK_DefineOpcao at once, while a port is open).
    int codePage = 850;
    bool codePageSelected = false;
    // The option "EsperaResposta": false waits the full fixed time for a
    // printer reply, true ends each wait as soon as the reply is complete.
    bool shortReplyWaits = false;
    // The option "Diagnosticos": where the devices', images' and receipt's
    // diagnostics go.
    Diagnostics diagnostics = Diagnostics::StandardOutput;
    // The option "LarguraPapel": the paper's printable dots, 576 (80 mm) or
    // 384 (58 mm). paperWidthSet tells that a host chose it: only then do the
    // CF-e receipts follow it; the NFC-e and the images always do.
    int paperDots = 576;
    bool paperWidthSet = false;
    // The option "ConfirmarImpressao": the CF-e and NFC-e receipts read the
    // status before they send and confirm that they were printed after.
    bool confirmReceipts = false;
    // The option "StatusAutomatico": automatic status back (GS a) enabled
    // after each open, its packets taken out of every reply read.
    bool automaticStatus = false;
};

// What a printer starts with and what the host changes since: each field's
// default is written here once, and readConfiguration brings all of them
// back by assigning a fresh LibrarySettings. (The call log's switch is the
// process's, in call_log.h.)
struct LibrarySettings : OptionSettings {
    unsigned char portClosed = 1;
    // Whether a printer is there to take a setting now: set by a successful
    // VEK_IniciaPorta, cleared by VEK_FechaPorta and by every open until it
    // succeeds. (portClosed stays 0 after VEK_FechaPorta, so that printing
    // calls reach the closed device and report its failure.)
    bool portOpen = false;
    int lineColumns = 48;
    int itemLineColumns = 48;
    char firmwareVersion[255] = {};
    char firmwareDate[255] = {};
    int cutFeedLines = 3;
    unsigned char cutterEnabled = 1;
    unsigned char drawerMode = 0;
    int baudRate = 19200;
    char serialMode[8] = "8N1";
    // How long a device write, TCP or serial, waits for the printer to take
    // more data before it fails.
    int tcpSendTimeoutMs = 10000;
};

// Whether the printer answers the process ID request (GS ( H fn 48), as
// learnt by the first confirmation after an open.
enum class ProcessIdReplies { Unknown, Answered, Ignored };

// The printer's automatic status packets as the replies are read.
struct AutomaticStatusState {
    // The last whole packet, and whether one came since the open.
    unsigned char last[4] = {};
    bool seen = false;
    // Set by a packet that tells paper out or the cover open, cleared by
    // the call that fails on it.
    bool fault = false;
    bool faultCoverOpen = false;  // the marked fault: the cover, else the paper
    // The packet being read: its bytes so far (0 outside one).
    unsigned char partial[4] = {};
    int partialCount = 0;
};

// A part of a printer's state that a higher layer defines (the barcode
// settings): the state owns it and destroys it with the printer.
struct PrinterPart {
    virtual ~PrinterPart() = default;
};

struct LibraryState : LibrarySettings {
    // Never null between load and unload; replaced only by selectPort.
    std::unique_ptr<DeviceInterfaceCOM> currentDevice;
    // Set while the library unloads, for the devices that may not do then
    // what a host's own close does.
    bool unloading = false;
    // The barcode settings of this printer, made at their first use.
    std::unique_ptr<PrinterPart> barcodes;
    // Held while an option is set and while a new printer copies the
    // options, so that making a printer never waits for this one's call.
    std::mutex optionsMutex;
    // The proof of printing's knowledge of this printer, forgotten at each
    // open, and the last process ID it asked for.
    ProcessIdReplies processIdReplies = ProcessIdReplies::Unknown;
    unsigned processId = 0;
    // Paper sensor replies still to come for earlier confirmations (a
    // printer that stopped answers them once it prints again): that reply
    // carries no id, so they are counted.
    int paperRepliesOwed = 0;
    AutomaticStatusState automaticStatusPackets;
};

// The state of the calling thread's current printer: within an exported call
// the printer the call holds, outside one the printer the thread selected
// (the default printer when it selected none, or one since freed).
LibraryState& libraryState();

// Destroys every printer's state and the threads' values at unload; the
// next libraryState() makes a fresh default printer.
void destroyLibraryState();

}  // namespace quilvane
