// SPDX-License-Identifier: LGPL-2.1-or-later
// The list of ports on Linux, and USB printers by number: the devices are
// looked for in a folder of the test's own that stands for "/" (its dev/
// and sys/ hold what the test puts there, never the machine's devices),
// the queues come from a private cupsd with two raw queues.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/device_usb_printer.h"
#include "library_fixture.h"
#include "platform/port_list.h"
#include "private_cups_linux.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

namespace fs = std::filesystem;

// The queues' devices are never connected to: nothing is printed here.
const PrivateCups::Queues kQueues = {{"quilvane-list-b", "socket://127.0.19.1:9100"},
                                     {"quilvane-list-a", "socket://127.0.19.2:9100"}};

class PortListLinuxTest : public LibraryTest {
  protected:
    static void SetUpTestSuite() { cups_ = new PrivateCups(kQueues); }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_TRUE(cups_->ready()) << "cupsd (Debian's cups package): " << cups_->errorLog();
        ::setenv("CUPS_SERVER", cups_->socket().c_str(), 1);
        // The temporary folder's name is digits after "quilvane-test-": no
        // name below it reads as another kind of port.
        root_ = directory_->path() + "/root";
        fs::create_directories(root_ + "/dev/usb");
        fs::create_directories(root_ + "/sys/class/tty");
        platform::setDeviceRoot(root_);
    }
    void TearDown() override {
        platform::setDeviceRoot("");
        LibraryTest::TearDown();
    }
    void device(const std::string& name) { std::ofstream(root_ + "/dev/" + name); }
    void uart(const std::string& name, const std::string& type) {
        fs::create_directories(root_ + "/sys/class/tty/" + name);
        std::ofstream(root_ + "/sys/class/tty/" + name + "/type") << type << "\n";
    }
    // The list through the exported function, with room to spare.
    std::string list(int (*function)(char*, int) = VEK_ListaPortas) {
        std::string buffer(1 << 16, 'x');
        EXPECT_EQ(function(&buffer[0], static_cast<int>(buffer.size())), 1);
        return buffer.substr(0, buffer.find('\0'));
    }

    static PrivateCups* cups_;
    std::string root_;
};
PrivateCups* PortListLinuxTest::cups_ = nullptr;

TEST_F(PortListLinuxTest, ListsUsbSerialThenQueuesEachByNumberOrName) {
    for (const char* name :
         {"usb/lp10", "usb/lp2", "usb/lp0", "usb/lpx", "usb/lp", "ttyUSB1", "ttyUSB0", "ttyACM0",
          "rfcomm0", "ttyS10", "ttyS1", "ttyS0", "ttySX", "console", "lp0"})
        device(name);
    uart("ttyS0", "4");   // a 16550A
    uart("ttyS1", "0");   // no UART behind it
    uart("ttyS10", "4");  // ttyS11 would have no type at all: left out too
    const std::string d = root_ + "/dev/";
    const std::string expected = d + "usb/lp0\n" + d + "usb/lp2\n" + d + "usb/lp10\n" + d +
                                 "ttyUSB0\n" + d + "ttyUSB1\n" + d + "ttyACM0\n" + d + "rfcomm0\n" +
                                 d + "ttyS0\n" + d + "ttyS10\n" +
                                 "RAW:quilvane-list-a\nRAW:quilvane-list-b\n";

    // No open port is needed, and the current device is left alone.
    RecordingDevice& current = useRecordingDevice();
    libraryState().portClosed = 1;
    ASSERT_EQ(VEK_HabilitarLog(1), 1);
    EXPECT_EQ(list(), expected);
    ASSERT_EQ(VEK_HabilitarLog(0), 1);
    EXPECT_EQ(list(ZAL_ListaPortas), expected);
    EXPECT_EQ(libraryState().currentDevice.get(), &current);
    EXPECT_TRUE(current.opens.empty());
    EXPECT_TRUE(current.writes.empty());
    EXPECT_EQ(current.closes, 0);
    EXPECT_EQ(logRecords(), (std::vector<std::string>{"Funcao: ZAL_ListaPortas, Parametro(s) 65536",
                                                      "Funcao: ZAL_ListaPortas, Retorno: 1"}));
}

TEST_F(PortListLinuxTest, AListThatDoesNotFitLeavesAnEmptyTextAndNothingPastTheSize) {
    device("ttyUSB0");
    const std::string whole = list();
    ASSERT_EQ(whole, root_ + "/dev/ttyUSB0\nRAW:quilvane-list-a\nRAW:quilvane-list-b\n");
    const int fits = static_cast<int>(whole.size()) + 1;  // the zero byte too

    std::string buffer(whole.size() + 8, 'x');
    EXPECT_EQ(VEK_ListaPortas(&buffer[0], fits), 1);
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(fits)), whole + '\0');
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(fits)), std::string(7, 'x'));

    for (int size : {fits - 1, 1}) {
        buffer.assign(whole.size() + 8, 'x');
        EXPECT_EQ(VEK_ListaPortas(&buffer[0], size), 0) << size;
        EXPECT_EQ(buffer[0], '\0') << size;
        EXPECT_EQ(buffer.substr(1), std::string(whole.size() + 7, 'x')) << size;
    }
    // Nowhere to write: nothing written.
    for (int size : {0, -1}) {
        buffer.assign(4, 'x');
        EXPECT_EQ(VEK_ListaPortas(&buffer[0], size), 0) << size;
        EXPECT_EQ(buffer, "xxxx") << size;
    }
    EXPECT_EQ(VEK_ListaPortas(nullptr, 100), 0);
    EXPECT_EQ(ZAL_ListaPortas(nullptr, 0), 0);
}

TEST_F(PortListLinuxTest, AnEmptyListFitsInOneByte) {
    ::setenv("CUPS_SERVER", (directory_->path() + "/no-server.sock").c_str(), 1);
    char buffer[2] = {'x', 'x'};
    EXPECT_EQ(VEK_ListaPortas(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

TEST_F(PortListLinuxTest, ASilentCupsServerIsGivenUpWithinTheConnectTime) {
    // Accepts and never answers.
    const std::string path = directory_->path() + "/silent.sock";
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("CUPS_SERVER", path.c_str(), 1);
    device("ttyACM0");
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", "300"), 1);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(list(), root_ + "/dev/ttyACM0\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    ::close(listener);
}

// USB:n names the n-th /dev/usb/lp* of the list; here lp0 is a
// pseudo-terminal with the virtual printer on its other side.
TEST_F(PortListLinuxTest, UsbNumberOpensThatPrinterWithItsReplies) {
    TestPrinter printer;
    PtyTransport pty(printer);
    ASSERT_TRUE(pty.open()) << pty.error();
    fs::create_symlink(pty.terminalPath(), root_ + "/dev/usb/lp0");
    device("usb/lp1");  // a plain file: written to, never answers

    ASSERT_EQ(VEK_IniciaPorta("USB:1"), 1);
    auto* usb = dynamic_cast<DeviceUsbPrinter*>(libraryState().currentDevice.get());
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(usb->path(), root_ + "/dev/usb/lp0");
    EXPECT_EQ(libraryState().lineColumns, 64);  // it answered as the wide model
    EXPECT_EQ(VEK_Le_Status(), 24);
    printer.changeStatus("paper-end", "on");
    ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
    EXPECT_EQ(VEK_Le_Status(), 32);
    EXPECT_EQ(VEK_ImprimeTexto("through USB:1\n"), 1);
    EXPECT_TRUE(printer.waitForText("through USB:1\n", 5000));

    ASSERT_EQ(VEK_IniciaPorta("usb:2"), 1);
    EXPECT_EQ(libraryState().lineColumns, 48);  // no answer
    EXPECT_EQ(VEK_FechaPorta(), 1);
    EXPECT_EQ(
        readFile(root_ + "/dev/usb/lp1"),
        TestPrinter::modelRequest() + TestPrinter::firmwareRequest() + TestPrinter::dateRequest());

    for (const char* name : {"USB:3", "USB:0", "USB:", "USB:99999999999", "USB:/nonexistent/lp0"}) {
        StdoutCapture out;
        EXPECT_EQ(VEK_IniciaPorta(name), 0) << name;
        EXPECT_EQ(out.text(), std::string("unable to open USB printer ") + name + "\n");
    }
    StdoutCapture out;
    EXPECT_EQ(VEK_ImprimeTexto("nowhere"), 0);
    EXPECT_EQ(out.text(), "unable to write to USB printer USB:/nonexistent/lp0: not open\n");
}

}  // namespace
}  // namespace quilvane::testing
