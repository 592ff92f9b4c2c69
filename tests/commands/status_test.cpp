// Status queries against the printer double, for real, over a pseudo-terminal
// (Linux) and over TCP. The library waits fixed times, so each case is its
// own test and CTest runs them side by side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "tcp_printer.h"
#ifndef _WIN32
#include "pty_printer.h"
#endif

namespace quilvane::testing {
namespace {

const std::string kOffline = PrinterDouble::statusRequest(2);
const std::string kPaper = PrinterDouble::statusRequest(4);
const std::string kPrinter = PrinterDouble::statusRequest(1);

struct StatusCase {
    const char* name;
    // Replies by request; an empty reply means the printer stays silent.
    std::string offline, paper, printer;
    int drawerMode;  // -1: the printer status; 0 or 1: the drawer status in that mode
    int result;
    std::string requests;
};

const StatusCase kCases[] = {
    {"Ready", "\x12", "\x12", "\x12", -1, 24, kOffline + kPaper + kPrinter},
    {"CoverOpen", "\x16", "\x12", "\x12", -1, 9, kOffline},
    {"PaperEnd", "\x12", "\x72", "\x12", -1, 32, kOffline + kPaper},
    {"PaperNearEnd", "\x12", "\x1E", "\x12", -1, 5, kOffline + kPaper},
    {"Offline", "\x12", "\x12", "\x1A", -1, 0, kOffline + kPaper + kPrinter},
    {"Silent", "", "", "", -1, 0, kOffline + kPaper},
    {"SilentOnCoverOnly", "", "\x12", "\x12", -1, 24, kOffline + kPaper + kPrinter},
    {"NoAnswerToPrinterStatus", "\x12", "\x12", "", -1, 0, kOffline + kPaper + kPrinter},
    {"DrawerSetMode0", "", "", "\x16", 0, 1, kPrinter},
    {"DrawerSetMode1", "", "", "\x16", 1, 2, kPrinter},
    {"DrawerClearMode0", "", "", "\x12", 0, 2, kPrinter},
    {"DrawerClearMode1", "", "", "\x12", 1, 1, kPrinter},
    {"DrawerSilent", "", "", "", 0, 0, kPrinter},
};

enum class Transport { Tcp, Pty };

struct Param {
    Transport transport;
    int index;
};

class StatusTest : public LibraryTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        const StatusCase& c = kCases[GetParam().index];
        printer_.setReply(kOffline, c.offline);
        printer_.setReply(kPaper, c.paper);
        printer_.setReply(kPrinter, c.printer);
    }

    // Opens the current device on the double without the identification.
    bool connect(const std::string& tcpAddress) {
        if (GetParam().transport == Transport::Tcp) {
            tcp_ = std::make_unique<TcpPrinter>(printer_, tcpAddress);
            if (!tcp_->listening()) return false;
            auto device = std::make_unique<DeviceTCPClient>();
            device->configure("9100");
            if (device->open(tcpAddress.c_str()) != 0) return false;
            libraryState().currentDevice = std::move(device);
        } else {
#ifndef _WIN32
            pty_ = std::make_unique<PtyPrinter>(printer_, directory_->file("ttyPRINTER"));
            auto device = std::make_unique<DeviceSerialPort>();
            device->setBaud(19200);
            if (device->open(pty_->portName().c_str()) != 0) return false;
            libraryState().currentDevice = std::move(device);
#endif
        }
        libraryState().portClosed = 0;
        return true;
    }

    std::string address() const { return "127.0.1." + std::to_string(10 + GetParam().index); }

    PrinterDouble printer_;
    std::unique_ptr<TcpPrinter> tcp_;
#ifndef _WIN32
    std::unique_ptr<PtyPrinter> pty_;
#endif
};

TEST_P(StatusTest, Answers) {
    const StatusCase& c = kCases[GetParam().index];
    ASSERT_TRUE(connect(address()));
    int result;
    if (c.drawerMode < 0) {
        result = VEK_Le_Status();
    } else {
        VEK_ModoGaveta(c.drawerMode);
        result = ZAL_Le_Status_Gaveta();
    }
    EXPECT_EQ(result, c.result);
    ASSERT_TRUE(printer_.waitForBytes(c.requests.size(), 2000));
    EXPECT_EQ(printer_.received(), c.requests);
}

std::string caseName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.transport == Transport::Tcp ? "Tcp" : "PtyLinux") +
           kCases[info.param.index].name;
}

std::vector<Param> allCases() {
    std::vector<Param> params;
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
        params.push_back({Transport::Tcp, i});
#ifndef _WIN32
        params.push_back({Transport::Pty, i});
#endif
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Printer, StatusTest, ::testing::ValuesIn(allCases()), caseName);

class StaleReplyTest : public LibraryTest {};

// A reply that came too late for its own request must not answer the next.
TEST_F(StaleReplyTest, IsDiscardedBeforeTheNextRequest) {
    PrinterDouble printer;
    TcpPrinter server(printer, "127.0.1.200");
    ASSERT_TRUE(server.listening());
    auto device = std::make_unique<DeviceTCPClient>();
    device->configure("9100");
    ASSERT_EQ(device->open("127.0.1.200"), 0);
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;

    // The cover-open answer arrives while nobody reads it.
    printer.setReply(kOffline, "\x16");
    ASSERT_EQ(VEK_ComandoTX(kOffline.data(), 3), 1);
    ASSERT_TRUE(printer.waitForReplies(1, 2000));
    printer.setReply(kOffline, "\x12");
    EXPECT_EQ(VEK_Le_Status(), 24);
}

TEST_F(StaleReplyTest, StatusFunctionsNeedAnOpenPortButTheCutterStatusDoesNot) {
    RecordingDevice& device = useRecordingDevice();
    EXPECT_EQ(VEK_Le_Status(), 0);
    EXPECT_EQ(VEK_Le_Status_Gaveta(), 0);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(VEK_StatusGuilhotina(), 1);
    libraryState().portClosed = 0;
    VEK_ConfigurarGuilhotina(5, 3);
    EXPECT_EQ(ZAL_StatusGuilhotina(), 0);
    EXPECT_EQ(device.writes.size(), 0u);
}

TEST_F(StaleReplyTest, FailedWritesGiveNoStatus) {
    RecordingDevice& device = openRecordingDevice();
    device.failWriteNumber = 1;
    EXPECT_EQ(VEK_Le_Status(), 0);
    EXPECT_EQ(device.writes.size(), 1u);
    RecordingDevice& second = openRecordingDevice();
    second.failWriteNumber = 2;
    second.answers[kOffline] = "\x12";
    EXPECT_EQ(VEK_Le_Status(), 0);
    EXPECT_EQ(second.writes.size(), 2u);
    RecordingDevice& drawer = openRecordingDevice();
    drawer.failWriteNumber = 1;
    EXPECT_EQ(VEK_Le_Status_Gaveta(), 0);
}

}  // namespace
}  // namespace quilvane::testing
