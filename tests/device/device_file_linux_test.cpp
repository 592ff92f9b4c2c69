// SPDX-License-Identifier: LGPL-2.1-or-later
// Device files for real: a pseudo-terminal slave path and a FIFO with the
// virtual printer on the other side, a plain file that captures the bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "device/device_file.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class DeviceFileLinuxTest : public LibraryTest {
  protected:
    TestPrinter printer_;
};

TEST_F(DeviceFileLinuxTest, APseudoTerminalSlaveIsADeviceFileWithStatus) {
    PtyTransport pty(printer_);  // no link: the host opens /dev/pts/N
    ASSERT_TRUE(pty.open()) << pty.error();
    const std::string path = pty.portName();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    ASSERT_EQ(VEK_IniciaPorta(path.c_str()), 1);
    auto* file = dynamic_cast<DeviceFile*>(libraryState().currentDevice.get());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->readable());
    EXPECT_EQ(libraryState().lineColumns, 64);  // it answered as the wide model

    EXPECT_EQ(VEK_Le_Status(), 24);  // ready
    printer_.changeStatus("paper-end", "on");
    EXPECT_EQ(VEK_Le_Status(), 32);
    // With the short waits the replies are read as they come, the same ones.
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    EXPECT_EQ(VEK_Le_Status(), 32);
    printer_.changeStatus("paper-end", "off");
    EXPECT_EQ(VEK_Le_Status(), 24);

    EXPECT_EQ(VEK_ImprimeTexto("through the terminal\n"), 1);
    EXPECT_TRUE(printer_.waitForText("through the terminal\n", 10000));
    EXPECT_EQ(VEK_FechaPorta(), 1);
    StdoutCapture out;
    EXPECT_EQ(VEK_ImprimeTexto("closed"), 0);
    EXPECT_EQ(out.text(), "unable to write to device " + path + ": not open\n");
}

TEST_F(DeviceFileLinuxTest, AFifoIsWrittenOnlyAndTakesEveryByte) {
    const std::string path = directory_->file("printer.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> stop{false};
    std::thread feed([&] {
        char buffer[4096];
        while (!stop) {
            ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                printer_.receive(buffer, static_cast<std::size_t>(n));
            else
                ::usleep(2000);
        }
    });

    ASSERT_EQ(VEK_IniciaPorta(path.c_str()), 1);
    auto* file = dynamic_cast<DeviceFile*>(libraryState().currentDevice.get());
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->readable());
    EXPECT_EQ(libraryState().lineColumns, 48);  // no reply comes back
    EXPECT_EQ(VEK_Le_Status(), 0);

    // More than a pipe holds at once: the writes wait for the reader.
    std::string big(300000, 'x');
    big += "\n";
    EXPECT_EQ(VEK_ComandoTX(big.c_str(), static_cast<int>(big.size())), 1);
    EXPECT_EQ(VEK_ImprimeTexto("end\n"), 1);
    EXPECT_TRUE(printer_.waitForText("end\n", 60000));
    std::string tail = printer_.received();
    ASSERT_GE(tail.size(), big.size() + 4);
    EXPECT_EQ(tail.substr(tail.size() - big.size() - 4), big + "end\n");
    EXPECT_EQ(VEK_FechaPorta(), 1);
    stop = true;
    feed.join();
    ::close(reader);
}

TEST_F(DeviceFileLinuxTest, AFifoWhoseReaderLeftFailsTheWriteWithoutASignal) {
    const std::string path = directory_->file("gone.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    DeviceFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    ::close(reader);
    StdoutCapture out;
    const unsigned char byte = 'x';
    EXPECT_EQ(file.write(&byte, 1), 1);  // EPIPE, and the process lives on
    EXPECT_EQ(out.text(), "unable to write to device " + path + "\n");
}

TEST_F(DeviceFileLinuxTest, AFileCapturesTheBytesAppended) {
    directory_->write("capture.bin", "before|");
    const std::string path = directory_->file("capture.bin");
    ASSERT_EQ(VEK_IniciaPorta(path.c_str()), 1);
    EXPECT_EQ(VEK_ImprimeTexto("Hello"), 1);
    EXPECT_EQ(VEK_FechaPorta(), 1);
    EXPECT_EQ(readFile(path), "before|" + TestPrinter::modelRequest() +
                                  TestPrinter::firmwareRequest() + TestPrinter::dateRequest() +
                                  "Hello");
}

TEST_F(DeviceFileLinuxTest, MissingPathsAndFoldersFailTheOpen) {
    for (std::string path : {std::string("/nonexistent/usb/lp0"), directory_->path()}) {
        StdoutCapture out;
        EXPECT_EQ(VEK_IniciaPorta(path.c_str()), 0) << path;
        EXPECT_EQ(out.text(), "unable to open device " + path + "\n");
    }
}

}  // namespace
}  // namespace quilvane::testing
