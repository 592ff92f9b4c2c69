// SPDX-License-Identifier: LGPL-2.1-or-later
// Where receipts end in the stream of printer commands, for the devices that
// hand a receipt on as one job (a printer queue). A receipt ends after each
// paper cut (GS V, ESC i, ESC m) and each drawer pulse (ESC p, DLE DC4 1):
// the drawer opens when it is asked to, not with the next receipt.
//
// The scanner reads the stream as the printer does, command by command,
// knowing the length of the ESC, GS and DLE commands, so the parameters and
// data of another command are never taken for a cut: the rows of a raster
// image (GS v 0, ESC *, GS *), barcode data (GS k), QR code and PDF417 data
// (GS ( k) and the other GS ( and ESC ( functions, downloaded graphics
// (GS 8 L), tab positions (ESC D). An ESC or GS command it does not know is
// taken as its two bytes, and what follows is read as commands again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilvane {

class ReceiptEndScanner {
  public:
    // Reads the next count bytes of the stream, which sit at offset in the
    // whole stream; a command may have begun in earlier bytes. For each
    // command that ends a receipt, appends the offset just past it to ends.
    void scan(const unsigned char* bytes, std::size_t count, std::size_t offset,
              std::vector<std::size_t>& ends);
    // Forgets a command under way: the next byte begins a command.
    void reset();

  private:
    // The longest head the length of a command depends on (GS v 0 m xL xH yL yH).
    static constexpr std::size_t kHeadBytes = 8;
    unsigned char head_[kHeadBytes] = {};
    std::size_t headLength_ = 0;  // bytes of the command under way held in head_
    std::uint64_t rest_ = 0;      // bytes of the command under way past its head
    std::size_t untilZero_ = 0;   // a command ended by a zero byte: at most this many more
};

}  // namespace quilvane
