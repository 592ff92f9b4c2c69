// SPDX-License-Identifier: LGPL-2.1-or-later
// Texts of 2 GiB and more, past what one device write can take. The text is
// one small block of memory mapped over and over into one long stretch of
// address space, so it costs a few megabytes however long it is.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

// length bytes of 'x' and a zero after them, read-only.
class LongText {
  public:
    explicit LongText(std::size_t length) {
        int block = ::memfd_create("quilvane-long-text", MFD_CLOEXEC);
        if (block < 0 || ::ftruncate(block, kBlock) != 0) return;
        void* filler = ::mmap(nullptr, kBlock, PROT_WRITE, MAP_SHARED, block, 0);
        if (filler == MAP_FAILED) return;
        std::memset(filler, 'x', kBlock);
        ::munmap(filler, kBlock);
        // Whole blocks of 'x', then a tail of zero pages that holds the
        // last 'x' bytes and the zero.
        std::size_t blocks = length / kBlock;
        size_ = (blocks + 1) * kBlock;
        void* area =
            ::mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (area == MAP_FAILED) return;
        area_ = static_cast<char*>(area);
        bool mapped = true;
        for (std::size_t i = 0; i < blocks && mapped; ++i)
            mapped = ::mmap(area_ + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, block,
                            0) != MAP_FAILED;
        char* tail = area_ + blocks * kBlock;
        mapped = mapped && ::mprotect(tail, kBlock, PROT_READ | PROT_WRITE) == 0;
        ::close(block);
        if (!mapped) return;
        std::memset(tail, 'x', length % kBlock);
        text_ = area_;
    }
    ~LongText() {
        if (area_) ::munmap(area_, size_);
    }
    LongText(const LongText&) = delete;
    LongText& operator=(const LongText&) = delete;

    // Null when the mapping could not be made.
    const char* text() const { return text_; }

  private:
    static constexpr std::size_t kBlock = 1 << 20;
    char* area_ = nullptr;
    std::size_t size_ = 0;
    const char* text_ = nullptr;
};

// Notes each write's place in the text and its count, reading none of the
// bytes (nor printing them when the test fails): the text is two gigabytes.
class CountingDevice : public DeviceInterfaceCOM {
  public:
    int write(const unsigned char* bytes, int count) override {
        pieces.emplace_back(static_cast<const void*>(bytes), count);
        return 0;
    }
    std::vector<std::pair<const void*, int>> pieces;
};

class LongTextLinuxTest : public LibraryTest {};

TEST_F(LongTextLinuxTest, ATextOf2GiBOrMoreGoesOutWholeInPieces) {
    const std::size_t length = static_cast<std::size_t>(INT_MAX) + 1 + 5;
    LongText text(length);
    ASSERT_NE(text.text(), nullptr);
    auto device = std::make_unique<CountingDevice>();
    CountingDevice& counting = *device;
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    EXPECT_EQ(VEK_ImprimeTexto(text.text()), 1);
    std::vector<std::pair<const void*, int>> expected = {{text.text(), INT_MAX},
                                                         {text.text() + INT_MAX, 6}};
    EXPECT_EQ(counting.pieces, expected);
}

}  // namespace
}  // namespace quilvane::testing
