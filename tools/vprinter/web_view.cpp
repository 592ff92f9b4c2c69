// SPDX-License-Identifier: LGPL-2.1-or-later
#include "web_view.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <future>
#include <thread>

#include "receipt_output.h"
#include "web_files.h"

namespace quilvane::vprinter {

namespace {

// A few threads are plenty for one page polling twice a second.
constexpr std::size_t kServerThreads = 4;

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

// The receipts after ?after=N (all of them without it), their count and the state.
void listReceipts(const VirtualPrinter& printer, const httplib::Request& request,
                  httplib::Response& response) {
    int after = 0;
    if (request.has_param("after")) {
        const std::string text = request.get_param_value("after");
        if (text.empty() || text.size() > 9 ||
            text.find_first_not_of("0123456789") != std::string::npos) {
            sendText(response, 400, "after takes a receipt number");
            return;
        }
        after = std::stoi(text);
    }
    // The count lets the page see that the printer was started again.
    std::string json = "{\"printed\":" + std::to_string(printer.receiptCount()) + ",\"receipts\":[";
    bool first = true;
    for (const Receipt& receipt : printer.receiptsAfter(after)) {
        if (!first) json += ',';
        first = false;
        json += receiptJson(receipt);
    }
    json += "],\"state\":" + stateJson(printer.status()) + "}";
    sendJson(response, json);
}

void sendPaper(const VirtualPrinter& printer, const httplib::Request& request,
               httplib::Response& response) {
    Receipt receipt;
    if (!printer.receipt(std::stoi(request.matches[1].str()), &receipt)) {
        sendText(response, 404, "no such receipt is kept");
        return;
    }
    std::vector<std::uint8_t> png = encodePng(receipt.paper);
    if (png.empty()) {
        sendText(response, 500, "the paper could not be drawn");
        return;
    }
    response.set_header("Cache-Control", "no-cache");
    response.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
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

std::string receiptJson(const Receipt& receipt) {
    std::string json = "{\"number\":" + std::to_string(receipt.number) +
                       ",\"width\":" + std::to_string(receipt.paper.width) +
                       ",\"height\":" + std::to_string(receipt.paper.height) +
                       ",\"text\":" + jsonString(receipt.textRendering()) + ",\"events\":[";
    for (std::size_t i = 0; i < receipt.events.size(); ++i) {
        if (i) json += ',';
        json += receipt.events[i].json();
    }
    return json + "]}";
}

struct WebView::Server {
    httplib::Server http;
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
    http.Get("/api/receipts", [&printer](const auto& request, auto& response) {
        listReceipts(printer, request, response);
    });
    http.Get(R"(/receipts/(\d{1,9})\.png)", [&printer](const auto& request, auto& response) {
        sendPaper(printer, request, response);
    });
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

std::string WebView::url() const {
    return "http://" + address_ + ":" + std::to_string(port_) + "/";
}

}  // namespace quilvane::vprinter
