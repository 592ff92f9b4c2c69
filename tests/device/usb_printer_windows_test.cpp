// SPDX-License-Identifier: LGPL-2.1-or-later
// USB printers on Windows, under Wine: no USB printer device can exist
// there, so the device I/O (CreateFile, the bounded overlapped WriteFile and
// ReadFile) is driven against a named pipe that the virtual printer serves,
// opened by its path as "USB:\\.\pipe\...".
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "device/device_usb_printer.h"
#include "library_fixture.h"
#include "pipe_printer_windows.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

class UsbPrinterWindowsTest : public LibraryTest {
  protected:
    // A pipe name of this process's own: tests run side by side.
    static std::string pipeName(const char* test) {
        return "quilvane-usb-" + std::to_string(::GetCurrentProcessId()) + "-" + test;
    }
    TestPrinter printer_;
};

TEST_F(UsbPrinterWindowsTest, PrintsAndReadsStatusAndIdentificationThroughTheDevice) {
    PipePrinter pipe(printer_, pipeName("answers"));
    ASSERT_TRUE(pipe.listening());
    const std::string port = "USB:" + pipe.path();

    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);
    auto* usb = dynamic_cast<DeviceUsbPrinter*>(libraryState().currentDevice.get());
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(usb->path(), pipe.path());
    EXPECT_EQ(libraryState().lineColumns, 64);  // it answered as the wide model
    char model[64] = {};
    EXPECT_EQ(VEK_LeModelo(model), 1);
    EXPECT_STREQ(model, "_GP-80300");

    EXPECT_EQ(VEK_Le_Status(), 24);
    printer_.changeStatus("paper-end", "on");
    EXPECT_EQ(VEK_Le_Status(), 32);
    // With the short waits the replies are read as they come, the same ones.
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    EXPECT_EQ(VEK_Le_Status(), 32);
    printer_.changeStatus("paper-end", "off");
    EXPECT_EQ(VEK_Le_Status(), 24);
    model[0] = '\0';
    EXPECT_EQ(VEK_LeModelo(model), 1);
    EXPECT_STREQ(model, "_GP-80300");

    // More than the pipe holds at once: the writes wait for the printer.
    std::string big(200000, 'x');
    big += "\n";
    EXPECT_EQ(VEK_ComandoTX(big.c_str(), static_cast<int>(big.size())), 1);
    EXPECT_EQ(VEK_ImprimeTexto("through USB\n"), 1);
    ASSERT_TRUE(printer_.waitForText("through USB\n", 20000));
    std::string tail = printer_.received();
    ASSERT_GE(tail.size(), big.size() + 12);
    EXPECT_EQ(tail.substr(tail.size() - big.size() - 12), big + "through USB\n");

    EXPECT_EQ(VEK_FechaPorta(), 1);
    StdoutCapture out;
    EXPECT_EQ(VEK_ImprimeTexto("closed"), 0);
    EXPECT_EQ(out.text(), "unable to write to USB printer " + port + ": not open\n");
}

TEST_F(UsbPrinterWindowsTest, APrinterThatStopsAnsweringHoldsNoCallPastItsBound) {
    PipePrinter pipe(printer_, pipeName("stopped"));
    ASSERT_TRUE(pipe.listening());
    pipe.stopReading();
    libraryState().tcpSendTimeoutMs = 500;
    const std::string port = "USB:" + pipe.path();

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);  // opened, though nothing answered
    EXPECT_EQ(libraryState().lineColumns, 48);
    EXPECT_EQ(VEK_Le_Status(), 0);
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    EXPECT_EQ(VEK_Le_Status(), 0);
    {
        StdoutCapture out;
        std::string big(1 << 20, 'x');
        EXPECT_EQ(VEK_ComandoTX(big.c_str(), static_cast<int>(big.size())), 0);
        EXPECT_EQ(out.text(), "unable to write to USB printer " + port + "\n");
    }
    EXPECT_EQ(VEK_FechaPorta(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(UsbPrinterWindowsTest, APrinterThatIsNotThereFailsTheOpen) {
    // No USB printer exists under Wine: USB:1 is past the last one.
    for (std::string port : {std::string("USB:1"), "USB:\\\\.\\pipe\\" + pipeName("none")}) {
        StdoutCapture out;
        EXPECT_EQ(VEK_IniciaPorta(port.c_str()), 0) << port;
        EXPECT_EQ(out.text(), "unable to open USB printer " + port + "\n");
    }
    // The list then names no USB printer, and stays well-formed.
    std::string list(1 << 16, 'x');
    ASSERT_EQ(VEK_ListaPortas(&list[0], static_cast<int>(list.size())), 1);
    list.resize(list.find('\0'));
    EXPECT_EQ(list.find("USB:"), std::string::npos) << list;
    EXPECT_TRUE(list.empty() || list.back() == '\n') << list;
    EXPECT_EQ(list.find("\n\n"), std::string::npos) << list;
}

}  // namespace
}  // namespace quilvane::testing
