// SPDX-License-Identifier: LGPL-2.1-or-later
// The row of several printers: how many printers, each driven from a thread
// of its own, it sets against one printer from one thread.
#pragma once

namespace quilvane::bench {

inline constexpr int kBenchPrinters = 8;

}  // namespace quilvane::bench
