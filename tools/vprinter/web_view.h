// SPDX-License-Identifier: LGPL-2.1-or-later
// The live view: a small web page, served on a loopback address, that shows
// the receipts as they print (paper, text, events) and has switches for the
// printer state. The page polls these endpoints:
//
//   GET  /                     the page
//   GET  /api/receipts?after=N&limit=M
//                              the kept receipts numbered after N (at most M,
//                              and no more than kMaxReplyBytes of them: "more"
//                              says whether others follow), their text and
//                              events, how many were cut ("printed") and the
//                              newest number ("newest"), the receipt not yet
//                              cut, the printer state and its status bytes
//   GET  /receipts/N.png       the paper of receipt N; .txt its text, .jsonl
//                              its events
//   GET  /receipts/open.png    the paper of the receipt not yet cut
//   GET  /api/state            the printer state
//   POST /api/state            form fields such as paper-end=on or drawer=low;
//                              answers the new state
//
// Its server runs its own threads; everything it reads or changes goes
// through the VirtualPrinter, which guards its state.
#pragma once

#include <memory>
#include <string>

#include "virtual_printer.h"

namespace quilvane::vprinter {

class WebView {
  public:
    // Listens on address:port, an address of the loopback network
    // (127.0.0.0/8); port 0 takes any free port. listening() tells whether
    // that worked, and error() why not.
    WebView(VirtualPrinter& printer, const std::string& address, int port);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    bool listening() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "http://127.0.0.1:8080/".
    std::string url() const;
    // Where programs reach the printer ("127.0.0.1:9100", a terminal's
    // path), shown on the page.
    void setPrinterAddress(const std::string& address);

    // A reply of /api/receipts stays under this many bytes (about; a
    // receipt too large for it alone is sent with its text and events cut).
    static constexpr std::size_t kMaxReplyBytes = 1u << 20;
    // Server threads: one slow visitor holds one for its read time-out.
    static constexpr std::size_t kServerThreads = 32;
    // Seconds a visitor may take between two pieces of its request.
    static constexpr int kReadTimeoutSeconds = 2;

  private:
    struct Server;
    std::unique_ptr<Server> server_;
    std::string address_;
    int port_ = 0;
    std::string error_;
};

// Whether text is an IPv4 address of the loopback network.
bool isLoopbackAddress(const std::string& text);

// The printer state as the live view shows it: {"offline":false,
// "cover-open":false,"paper-near-end":false,"paper-end":false,"drawer":"high"}.
std::string stateJson(const PaperStatus& status);
// The receipt's number, text and events as one JSON object; past budget
// bytes its events and then its text are cut, saying how much was left off.
std::string receiptJson(const Receipt& receipt, std::size_t budget = std::size_t(-1));

}  // namespace quilvane::vprinter
