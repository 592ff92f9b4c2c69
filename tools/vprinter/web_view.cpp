// SPDX-License-Identifier: LGPL-2.1-or-later
#include "web_view.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "receipt_output.h"
#include "web_files.h"

namespace quilvane::vprinter {

namespace {

const char* boolean(bool on) {
    return on ? "true" : "false";
}

void sendJson(httplib::Response& response, const std::string& json) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(json, "application/json; charset=utf-8");
}

void sendText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

void sendPage(httplib::Response& response) {
    response.set_header("Cache-Control", "no-cache");
    response.set_content(reinterpret_cast<const char*>(kIndexHtml), sizeof kIndexHtml,
                         "text/html; charset=utf-8");
}

// A number parameter of 1 to 9 digits, or fallback without it; false when
// it is not a number.
bool numberParam(const httplib::Request& request, const char* name, int fallback, int* out) {
    *out = fallback;
    if (!request.has_param(name)) return true;
    const std::string text = request.get_param_value(name);
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::stoi(text);
    return true;
}

std::string hexByte(int b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b & 0xFF);
    return text;
}

// The printer beyond its switches: where programs reach it, what it holds,
// the status bytes a program reads, and the automatic status (GS a): the
// kinds enabled (0 when off) and the newest packet sent (empty before one).
std::string printerJson(const VirtualPrinter& printer, const std::string& address) {
    PaperStatus status = printer.status();
    std::string json = "{\"address\":" + jsonString(address) +
                       ",\"holding\":" + boolean(printer.holding()) +
                       ",\"held\":" + std::to_string(printer.heldBytes()) + ",\"status\":{";
    for (int n = 1; n <= 4; ++n) {
        if (n > 1) json += ',';
        json += "\"" + std::to_string(n) + "\":\"" + hexByte(statusReply(status, n)) + "\"";
    }
    json += "},\"asb\":{\"enabled\":\"" + hexByte(printer.automaticStatusMask()) +
            "\",\"packet\":" + jsonString(hexBytes(printer.lastAutomaticStatus())) + "}";
    return json + "}";
}

// The receipt not yet cut: its size, its lines and newest events.
std::string openJson(const VirtualPrinter& printer, std::size_t budget) {
    Receipt open;
    if (!printer.openReceipt(&open, false)) return "null";
    return receiptJson(open, budget);
}

// The receipts after ?after=N (all of them without it, at most ?limit=M),
// their count, the receipt not yet cut and the state.
void listReceipts(const VirtualPrinter& printer, const std::string& address,
                  const httplib::Request& request, httplib::Response& response) {
    int after = 0, limit = 0;
    if (!numberParam(request, "after", 0, &after)) {
        sendText(response, 400, "after takes a receipt number");
        return;
    }
    if (!numberParam(request, "limit", static_cast<int>(VirtualPrinter::kKeptReceipts), &limit) ||
        limit < 1) {
        sendText(response, 400, "limit takes a number of receipts, 1 or more");
        return;
    }
    // The newest number lets the page see that the printer was started
    // again (its numbers begin anew, unless it continues a folder's).
    std::string json = "{\"printed\":" + std::to_string(printer.receiptCount()) +
                       ",\"newest\":" + std::to_string(printer.newestReceiptNumber()) +
                       ",\"receipts\":[";
    const std::size_t budget = WebView::kMaxReplyBytes;
    // One more than the limit tells whether more follow. The receipts are
    // shared, not copied: a visitor's request holds no picture of its own.
    std::vector<VirtualPrinter::SharedReceipt> receipts =
        printer.receiptsAfter(after, static_cast<std::size_t>(limit) + 1);
    std::size_t sent = 0;
    for (const VirtualPrinter::SharedReceipt& receipt : receipts) {
        if (sent == static_cast<std::size_t>(limit)) break;
        std::size_t left = json.size() < budget ? budget - json.size() : 0;
        // The first receipt always goes, cut to fit; the others only whole.
        std::string one = receiptJson(*receipt, sent == 0 ? left : std::size_t(-1));
        if (sent > 0 && one.size() > left) break;
        if (sent) json += ',';
        json += one;
        ++sent;
    }
    json += "],\"more\":" + std::string(boolean(sent < receipts.size()));
    std::size_t left = json.size() < budget ? budget - json.size() : 0;
    json += ",\"open\":" + openJson(printer, left / 2 + 4096);
    json += ",\"state\":" + stateJson(printer.status()) +
            ",\"printer\":" + printerJson(printer, address) + "}";
    sendJson(response, json);
}

// Another site's page may not load the receipts (and learn from their sizes
// and load errors how many there are).
void sameOriginOnly(httplib::Response& response) {
    response.set_header("Cross-Origin-Resource-Policy", "same-origin");
}

void sendPng(httplib::Response& response, const Paper& paper) {
    std::vector<std::uint8_t> png = encodePng(paper);
    if (png.empty()) {
        sendText(response, 500, "the paper could not be drawn");
        return;
    }
    response.set_header("Cache-Control", "no-cache");
    sameOriginOnly(response);
    response.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
}

// GET /receipts/N.png, .txt, .jsonl.
void sendReceiptFile(const VirtualPrinter& printer, const httplib::Request& request,
                     httplib::Response& response) {
    VirtualPrinter::SharedReceipt receipt = printer.receipt(std::stoi(request.matches[1].str()));
    if (!receipt) {
        sendText(response, 404, "no such receipt is kept");
        return;
    }
    const std::string kind = request.matches[2].str();
    if (kind == "png") return sendPng(response, receipt->paper);
    sameOriginOnly(response);
    response.set_header("Cache-Control", "no-cache");
    if (kind == "txt")
        response.set_content(receipt->textRendering(), "text/plain; charset=utf-8");
    else
        response.set_content(eventLog(*receipt), "application/jsonl; charset=utf-8");
}

void sendOpenPaper(const VirtualPrinter& printer, httplib::Response& response) {
    Receipt open;
    if (!printer.openReceipt(&open, true)) {
        sendText(response, 404, "nothing printed since the last cut");
        return;
    }
    sendPng(response, open.paper);
}

void changeState(VirtualPrinter& printer, const httplib::Request& request,
                 httplib::Response& response) {
    VirtualPrinter::StatusChanges changes(request.params.begin(), request.params.end());
    if (changes.empty() || !printer.changeStatus(changes)) {
        sendText(response, 400,
                 "give form fields offline, cover-open, paper-near-end or paper-end with on or "
                 "off, or drawer with high or low");
        return;
    }
    sendJson(response, stateJson(printer.status()));
}

// The linter's count of the receipt's warnings (its "lint" event).
std::string warningCount(const Receipt& receipt) {
    for (auto e = receipt.events.rbegin(); e != receipt.events.rend(); ++e)
        if (e->type == "lint") return e->field("warnings");
    return "0";
}

}  // namespace

bool isLoopbackAddress(const std::string& text) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

std::string stateJson(const PaperStatus& status) {
    return std::string("{\"offline\":") + boolean(status.offline) +
           ",\"cover-open\":" + boolean(status.coverOpen) +
           ",\"paper-near-end\":" + boolean(status.paperNearEnd) +
           ",\"paper-end\":" + boolean(status.paperEnd) + ",\"drawer\":\"" +
           (status.drawerHigh ? "high" : "low") + "\"}";
}

std::string receiptJson(const Receipt& receipt, std::size_t budget) {
    std::string text = receipt.textRendering();
    std::string textLeftOff;
    if (text.size() > budget / 2) {
        // The newest lines are kept: the end of a receipt is what changes.
        std::size_t cut = text.size() - budget / 2;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        textLeftOff = ",\"text_left_off\":" + std::to_string(cut);
        text.erase(0, cut);
    }
    std::string json = "{\"number\":" + std::to_string(receipt.number) +
                       ",\"width\":" + std::to_string(receipt.paper.width) +
                       ",\"height\":" + std::to_string(receipt.paper.height) +
                       ",\"warnings\":" + warningCount(receipt) + textLeftOff +
                       ",\"text\":" + jsonString(text) + ",\"events\":[";
    std::size_t i = 0;
    for (; i < receipt.events.size(); ++i) {
        std::string one = receipt.events[i].json();
        if (json.size() + one.size() + 64 > budget) break;
        if (i) json += ',';
        json += one;
    }
    json += "]";
    if (i < receipt.events.size())
        json += ",\"events_left_off\":" + std::to_string(receipt.events.size() - i);
    return json + "}";
}

struct WebView::Server {
    httplib::Server http;
    std::mutex mutex;
    std::string printerAddress;  // guarded by mutex
    std::thread thread;
    std::future<void> finished;
};

WebView::WebView(VirtualPrinter& printer, const std::string& address, int port)
    : server_(std::make_unique<Server>()), address_(address) {
    if (!isLoopbackAddress(address)) {
        error_ =
            "the live view serves only loopback addresses (127.x.x.x), not \"" + address + "\"";
        return;
    }
    httplib::Server& http = server_->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // The library's default shares the port with any other listener
    // (SO_REUSEPORT); a second printer on the same address must fail instead.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_keep_alive_timeout(2);
    // A visitor that sends its request a byte at a time holds a thread only
    // as long as it keeps the pace; the others have threads enough.
    http.set_read_timeout(kReadTimeoutSeconds, 0);
    http.set_write_timeout(10, 0);
    http.set_payload_max_length(64 * 1024);

    // Only pages of this address may use it: a request naming another host
    // (a DNS rebinding) or a state change posted from another site's page is
    // refused, since nothing else guards the switches.
    http.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
        const std::string port = std::to_string(port_);
        const std::string host = request.get_header_value("Host");
        if (host != address_ + ":" + port && host != "localhost:" + port) {
            sendText(response, 403, "this printer answers only to http://" + address_ + ":" + port);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.method != "GET" && request.has_header("Origin") &&
            request.get_header_value("Origin") != "http://" + host) {
            sendText(response, 403, "state changes come only from the printer's own page");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            sendText(response, 500, "the printer could not answer this request");
        });

    http.Get("/", [](const auto&, auto& response) { sendPage(response); });
    http.Get("/api/receipts", [this, &printer](const auto& request, auto& response) {
        std::string address;
        {
            std::lock_guard<std::mutex> lock(server_->mutex);
            address = server_->printerAddress;
        }
        listReceipts(printer, address, request, response);
    });
    http.Get(R"(/receipts/(\d{1,9})\.(png|txt|jsonl))",
             [&printer](const auto& request, auto& response) {
                 sendReceiptFile(printer, request, response);
             });
    http.Get("/receipts/open.png",
             [&printer](const auto&, auto& response) { sendOpenPaper(printer, response); });
    http.Get("/api/state", [&printer](const auto&, auto& response) {
        sendJson(response, stateJson(printer.status()));
    });
    http.Post("/api/state", [&printer](const auto& request, auto& response) {
        changeState(printer, request, response);
    });

    errno = 0;
    if (port == 0) {
        int taken = http.bind_to_any_port(address);
        if (taken > 0) port_ = taken;
    } else if (http.bind_to_port(address, port)) {
        port_ = port;
    }
    if (port_ <= 0) {
        port_ = 0;
        error_ = "cannot listen on " + address + ":" + std::to_string(port);
        if (errno) error_ += std::string(": ") + std::strerror(errno);
        return;
    }
    std::promise<void> done;
    server_->finished = done.get_future();
    server_->thread = std::thread([this, done = std::move(done)]() mutable {
        server_->http.listen_after_bind();
        done.set_value();
    });
}

WebView::~WebView() {
    if (!server_->thread.joinable()) return;
    // stop() does nothing until the server loop has started: ask until the
    // loop has ended.
    do {
        server_->http.stop();
    } while (server_->finished.wait_for(std::chrono::milliseconds(10)) !=
             std::future_status::ready);
    server_->thread.join();
}

void WebView::setPrinterAddress(const std::string& address) {
    std::lock_guard<std::mutex> lock(server_->mutex);
    server_->printerAddress = address;
}

std::string WebView::url() const {
    return "http://" + address_ + ":" + std::to_string(port_) + "/";
}

}  // namespace quilvane::vprinter
