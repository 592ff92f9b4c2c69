// SPDX-License-Identifier: LGPL-2.1-or-later
// The files of a receipt: a PNG of the paper, its text rendering and its
// event log in JSON Lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page.h"

namespace quilvane::vprinter {

// White paper around the 576 printable dots, as on an 80 mm roll (and as
// barcode readers need for their quiet zones).
constexpr int kPaperSideMargin = Page::kPaperEdge;
constexpr int kPaperEndMargin = 24;

// The paper as an 8-bit grey PNG image, margins included; empty on failure.
std::vector<std::uint8_t> encodePng(const Paper& paper);
// The event log: one JSON object per line.
std::string eventLog(const Receipt& receipt);

struct ReceiptFiles {
    std::string png, text, events;
};
// The names of the receipt's files in directory: "receipt-0001.png",
// "receipt-0001.txt", "receipt-0001.jsonl".
ReceiptFiles receiptFiles(const std::string& directory, int number);
// Writes the three files; false, with a message in error, when one cannot be written.
bool writeReceipt(const Receipt& receipt, const std::string& directory, std::string* error);
// The highest number of the receipt files in directory (receipt-0007.png,
// .txt or .jsonl: 7), 0 when there are none: where a printer started again
// on that folder goes on, instead of writing over them.
int highestReceiptNumber(const std::string& directory);

}  // namespace quilvane::vprinter
