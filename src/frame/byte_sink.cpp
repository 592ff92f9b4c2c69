// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/byte_sink.h"

#include <climits>

#include "device/report.h"
#include "quilvane.h"

namespace quilvane {

bool PrinterSink::write(const void* bytes, std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX)) return false;
    return VEK_ComandoTX(static_cast<const char*>(bytes), static_cast<int>(count)) == 1;
}

PrinterSink& printerSink() {
    static PrinterSink sink;
    return sink;
}

bool MemorySink::write(const void* bytes, std::size_t count) {
    if (count > 0) this->bytes.append(static_cast<const char*>(bytes), count);
    return true;
}

void FileSink::setStream(std::FILE* stream) {
    stream_ = stream;
    failed_ = false;
}

bool FileSink::write(const void* bytes, std::size_t count) {
    if (!stream_) {
        report("Arquivo saida, fechado\n");
        failed_ = true;
        return false;
    }
    bool written = count == 0 || std::fwrite(bytes, 1, count, stream_) == count;
    if (!written) failed_ = true;
    return written;
}

}  // namespace quilvane
