// SPDX-License-Identifier: LGPL-2.1-or-later
// What stands at a receipt's path on Windows: a named pipe that never
// answers and a device are refused before anything reads from them.
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "receipt_support.h"

namespace quilvane::testing {
namespace {

class ReceiptInputWindowsTest : public ReceiptTest {
  protected:
    void TearDown() override {
        for (HANDLE pipe : pipes_) ::CloseHandle(pipe);
        ReceiptTest::TearDown();
    }
    std::vector<HANDLE> pipes_;
};

// A pipe whose server never writes: a reader would wait for ever. Each
// receipt's look at it takes the instance, so every call gets a new one.
TEST_F(ReceiptInputWindowsTest, ANamedPipeIsNotReadFrom) {
    std::random_device random;
    std::string name = "\\\\.\\pipe\\quilvane-receipt-" + std::to_string(random());
    expectEveryReceiptRefuses(name, "e um FIFO (pipe), nao um arquivo comum", [&] {
        HANDLE pipe =
            ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                               PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        pipes_.push_back(pipe);
    });
}

TEST_F(ReceiptInputWindowsTest, ADeviceIsNotReadFrom) {
    expectEveryReceiptRefuses("NUL", "e um dispositivo, nao um arquivo comum", [] {});
}

}  // namespace
}  // namespace quilvane::testing
