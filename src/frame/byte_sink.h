// SPDX-License-Identifier: LGPL-2.1-or-later
// Where printer commands go as they are made: straight to the printer, into
// memory, or into an open file. The receipts and the raster images write
// through one of these, so that one piece of code builds a receipt in memory
// or in the CF-e's command file, or sends an image's bands to the printer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quilvane {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Appends count bytes; false when they did not all get through.
    virtual bool write(const void* bytes, std::size_t count) = 0;
};

// Each write is one VEK_ComandoTX call, logged as such: through when it
// returns 1.
class PrinterSink final : public ByteSink {
  public:
    bool write(const void* bytes, std::size_t count) override;
};

// The one printer sink: it holds nothing, so every caller may share it.
PrinterSink& printerSink();

// The bytes kept in order, in memory.
class MemorySink final : public ByteSink {
  public:
    bool write(const void* bytes, std::size_t count) override;

    std::string bytes;
};

// Appended to a stream the caller opened and closes. Without a stream every
// write is reported ("Arquivo saida, fechado") and fails.
class FileSink final : public ByteSink {
  public:
    explicit FileSink(std::FILE* stream = nullptr) : stream_(stream) {}

    bool write(const void* bytes, std::size_t count) override;

    // Writes go to stream from now on; failed() starts clear.
    void setStream(std::FILE* stream);
    std::FILE* stream() const { return stream_; }
    // Whether a write failed since the stream was set.
    bool failed() const { return failed_; }

  private:
    std::FILE* stream_;
    bool failed_ = false;
};

}  // namespace quilvane
