// SPDX-License-Identifier: LGPL-2.1-or-later
// Status queries against the virtual printer, for real, over a
// pseudo-terminal (Linux) and over TCP, with the fixed waits and with the
// short ones (EsperaResposta=curta), which must give the same results. The
// fixed waits take their time, so each case is its own test and CTest runs
// them side by side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

const std::string kOffline = TestPrinter::statusRequest(2);
const std::string kPaper = TestPrinter::statusRequest(4);
const std::string kPrinter = TestPrinter::statusRequest(1);
const std::string kAll = kOffline + kPaper + kPrinter;

// A printer online, cover closed, with paper, its drawer sensor at the
// given level.
PaperStatus ready(bool drawerHigh = false) {
    PaperStatus status;
    status.drawerHigh = drawerHigh;
    return status;
}
// A ready printer with one sensor or switch on.
PaperStatus with(bool PaperStatus::*sensor) {
    PaperStatus status = ready();
    status.*sensor = true;
    return status;
}

struct StatusCase {
    const char* name;
    PaperStatus status;
    std::vector<std::string> silent;  // requests the printer does not answer
    int drawerMode;  // -1: the printer status; 0 or 1: the drawer status in that mode
    int result;
    std::string requests;
};

// The replies, by request (offline, paper, printer status), are 12 12 12 when
// ready, 16 with the cover open, 72 at the paper end, 1E near it, 1A offline,
// and 16 or 12 for the printer status with the drawer sensor set or clear.
const StatusCase kCases[] = {
    {"Ready", ready(), {}, -1, 24, kAll},
    {"CoverOpen", with(&PaperStatus::coverOpen), {}, -1, 9, kOffline},
    {"PaperEnd", with(&PaperStatus::paperEnd), {}, -1, 32, kOffline + kPaper},
    {"PaperNearEnd", with(&PaperStatus::paperNearEnd), {}, -1, 5, kOffline + kPaper},
    {"Offline", with(&PaperStatus::offline), {}, -1, 0, kAll},
    {"Silent", ready(), {kOffline, kPaper, kPrinter}, -1, 0, kOffline + kPaper},
    {"SilentOnCoverOnly", ready(), {kOffline}, -1, 24, kAll},
    {"NoAnswerToPrinterStatus", ready(), {kPrinter}, -1, 0, kAll},
    {"DrawerSetMode0", ready(true), {}, 0, 1, kPrinter},
    {"DrawerSetMode1", ready(true), {}, 1, 2, kPrinter},
    {"DrawerClearMode0", ready(false), {}, 0, 2, kPrinter},
    {"DrawerClearMode1", ready(false), {}, 1, 1, kPrinter},
    {"DrawerSilent", ready(), {kPrinter}, 0, 0, kPrinter},
};

enum class Transport { Tcp, Pty };

struct Param {
    Transport transport;
    int index;
    bool shortWaits;  // EsperaResposta=curta: the same results, sooner
};

class StatusTest : public LibraryTest, public ::testing::WithParamInterface<Param> {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (GetParam().shortWaits) {
            ASSERT_EQ(VEK_DefineOpcao("EsperaResposta", "curta"), 1);
        }
        const StatusCase& c = kCases[GetParam().index];
        printer_.setStatus(c.status);
        for (const std::string& request : c.silent) printer_.setReply(request, "");
    }

    // Opens the current device on the printer without the identification.
    bool connect(const std::string& tcpAddress) {
        if (GetParam().transport == Transport::Tcp) {
            tcp_ = std::make_unique<TcpTransport>(printer_, tcpAddress);
            if (!tcp_->listening()) return false;
            auto device = std::make_unique<DeviceTCPClient>();
            device->configure("9100");
            if (device->open(tcpAddress.c_str()) != 0) return false;
            libraryState().currentDevice = std::move(device);
        } else {
#ifndef _WIN32
            pty_ = std::make_unique<PtyTransport>(printer_, directory_->file("ttyPRINTER"));
            auto device = std::make_unique<DeviceSerialPort>();
            device->setBaud(19200);
            if (device->open(pty_->portName().c_str()) != 0) return false;
            libraryState().currentDevice = std::move(device);
#endif
        }
        libraryState().portClosed = 0;
        return true;
    }

    std::string address() const {
        return "127.0.1." +
               std::to_string(10 + GetParam().index + (GetParam().shortWaits ? 50 : 0));
    }

    TestPrinter printer_;
    std::unique_ptr<TcpTransport> tcp_;
#ifndef _WIN32
    std::unique_ptr<PtyTransport> pty_;
#endif
};

TEST_P(StatusTest, Answers) {
    const StatusCase& c = kCases[GetParam().index];
    ASSERT_TRUE(connect(address()));
    int result;
    StdoutCapture out;
    if (c.drawerMode < 0) {
        result = VEK_Le_Status();
    } else {
        VEK_ModoGaveta(c.drawerMode);
        result = ZAL_Le_Status_Gaveta();
    }
    std::string messages = out.text();
    EXPECT_EQ(result, c.result);
    // Discarding stale replies before a request reports nothing: a printer
    // that answers every request leaves no failure message.
    if (c.silent.empty()) {
        EXPECT_EQ(messages, "");
    }
    ASSERT_TRUE(printer_.waitForBytes(c.requests.size(), 10000));
    EXPECT_EQ(printer_.received(), c.requests);
}

std::string caseName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.transport == Transport::Tcp ? "Tcp" : "PtyLinux") +
           (info.param.shortWaits ? "ShortWait" : "") + kCases[info.param.index].name;
}

std::vector<Param> allCases() {
    std::vector<Param> params;
    for (bool shortWaits : {false, true}) {
        for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
            params.push_back({Transport::Tcp, i, shortWaits});
#ifndef _WIN32
            params.push_back({Transport::Pty, i, shortWaits});
#endif
        }
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Printer, StatusTest, ::testing::ValuesIn(allCases()), caseName);

class StaleReplyTest : public LibraryTest {};

// A reply that came too late for its own request must not answer the next.
TEST_F(StaleReplyTest, IsDiscardedBeforeTheNextRequest) {
    TestPrinter printer;
    TcpTransport server(printer, "127.0.1.200");
    ASSERT_TRUE(server.listening());
    auto device = std::make_unique<DeviceTCPClient>();
    device->configure("9100");
    ASSERT_EQ(device->open("127.0.1.200"), 0);
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;

    // The cover-open answer arrives while nobody reads it.
    printer.setStatus(with(&PaperStatus::coverOpen));
    ASSERT_EQ(VEK_ComandoTX(kOffline.data(), 3), 1);
    ASSERT_TRUE(printer.waitForReplies(1, 10000));
    printer.setStatus(ready());
    StdoutCapture out;
    EXPECT_EQ(VEK_Le_Status(), 24);
    EXPECT_EQ(out.text(), "");
}

#ifndef _WIN32
TEST_F(StaleReplyTest, IsDiscardedOnASerialPortToo) {
    TestPrinter printer;
    PtyTransport pty(printer, directory_->file("ttySTALE"));
    auto device = std::make_unique<DeviceSerialPort>();
    device->setBaud(19200);
    ASSERT_EQ(device->open(pty.portName().c_str()), 0);
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;

    printer.setStatus(with(&PaperStatus::coverOpen));
    ASSERT_EQ(VEK_ComandoTX(kOffline.data(), 3), 1);
    ASSERT_TRUE(printer.waitForReplies(1, 10000));
    printer.setStatus(ready());
    EXPECT_EQ(VEK_Le_Status(), 24);
}
#endif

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

// A device that can carry no answer back, as a printer queue.
struct NoReplyDevice : RecordingDevice {
    bool canReply() override { return false; }
};

TEST_F(LibraryTest, ADeviceThatCannotReplyIsNotAskedForStatus) {
    auto device = std::make_unique<NoReplyDevice>();
    NoReplyDevice& quiet = *device;
    quiet.answers[kOffline] = "\x12";
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    EXPECT_EQ(VEK_Le_Status(), 0);
    EXPECT_EQ(VEK_Le_Status_Gaveta(), 0);
    EXPECT_TRUE(quiet.writes.empty());
    EXPECT_EQ(quiet.reads, 0);
}

}  // namespace
}  // namespace quilvane::testing
