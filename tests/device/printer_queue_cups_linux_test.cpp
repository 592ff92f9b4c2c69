// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer queues through CUPS for real: a private cupsd of the test's own
// (its configuration, spool and Unix socket in a folder of its own, reached
// through CUPS_SERVER) with a raw queue whose device is the virtual printer
// on socket://127.0.7.10:9100; and print servers that never answer, on
// 127.0.11.1 and .2, port 631.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "device/device_printer_queue.h"
#include "library_fixture.h"
#include "quilvane.h"
#include "silent_listeners_posix.h"
#include "test_printer.h"

extern char** environ;

namespace quilvane::testing {
namespace {

constexpr const char* kQueue = "quilvane-receipts";
constexpr const char* kPrinterAddress = "127.0.7.10";

// cupsd in the foreground, configured to keep to its own folder.
class PrivateCups {
  public:
    PrivateCups() {
        char folder[] = "/tmp/quilvane-cups-XXXXXX";
        if (!::mkdtemp(folder)) return;
        folder_ = folder;
        ::chmod(folder, 0755);  // the backends run as the lp user
        for (const char* sub : {"/spool", "/tmp", "/cache", "/state", "/log", "/ppd"})
            ::mkdir((folder_ + sub).c_str(), 0755);
        socket_ = folder_ + "/cups.sock";
        std::ofstream(folder_ + "/cupsd.conf")
            << "Listen " << socket_ << "\n"
            << "LogLevel warn\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream(folder_ + "/cups-files.conf")
            << "ServerRoot " << folder_ << "\nRequestRoot " << folder_ << "/spool\n"
            << "TempDir " << folder_ << "/tmp\nCacheDir " << folder_ << "/cache\n"
            << "StateDir " << folder_ << "/state\nServerBin /usr/lib/cups\n"
            << "DataDir /usr/share/cups\nAccessLog " << folder_ << "/log/access_log\n"
            << "ErrorLog " << folder_ << "/log/error_log\nPageLog " << folder_
            << "/log/page_log\nFileDevice No\nSandboxing Relaxed\n";
        std::string conf = folder_ + "/cupsd.conf";
        std::string files = folder_ + "/cups-files.conf";
        const char* argv[] = {"/usr/sbin/cupsd", "-f",   "-c", conf.c_str(), "-s",
                              files.c_str(),     nullptr};
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            pid_ = -1;
            return;
        }
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);
        // The scheduler is up once lpadmin gets through to it.
        std::string add = std::string("lpadmin -p ") + kQueue + " -E -v socket://" +
                          kPrinterAddress + ":9100 >/dev/null 2>&1";
        for (int tries = 0; tries < 100 && !ready_; ++tries) {
            struct stat info {};
            if (::stat(socket_.c_str(), &info) == 0 && std::system(add.c_str()) == 0)
                ready_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~PrivateCups() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
    }
    bool ready() const { return ready_; }
    std::string errorLog() const {
        std::ifstream log(folder_ + "/log/error_log");
        return std::string(std::istreambuf_iterator<char>(log), {});
    }

  private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

class PrinterQueueCupsLinuxTest : public LibraryTest {
  protected:
    static void SetUpTestSuite() {
        if (::access("/usr/sbin/cupsd", X_OK) == 0) cups_ = new PrivateCups;
    }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_NE(cups_, nullptr) << "cupsd is missing (Debian's cups package)";
        ASSERT_TRUE(cups_->ready()) << cups_->errorLog();
    }
    // What the printer received once `jobs` connections have come and gone.
    std::string receivedAfterJobs(TcpTransport& server, int jobs) {
        for (int i = 0; i < 200 && server.connections() < jobs; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(server.connections(), jobs) << cups_->errorLog();
        server.waitForDisconnect(10000);
        return printer_.received();
    }
    static PrivateCups* cups_;
    TestPrinter printer_;
};
PrivateCups* PrinterQueueCupsLinuxTest::cups_ = nullptr;

// The bytes a call sends, from a recording device.
std::string bytesOf(const std::function<int()>& call) {
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice& recording = *device;
    libraryState().currentDevice = std::move(device);
    libraryState().portClosed = 0;
    EXPECT_EQ(call(), 1);
    return recording.allBytes();
}

TEST_F(PrinterQueueCupsLinuxTest, AReceiptArrivesWholeAsOneJob) {
    const std::string sale = std::string(QUILVANE_SAT_FIXTURES) + "/sale.xml";
    auto receipt = [&] { return VEK_ImprimeSAT(sale.c_str(), 'F'); };
    const std::string expected = bytesOf(receipt);
    ASSERT_GT(expected.size(), 1000u);

    TcpTransport server(printer_, kPrinterAddress);
    ASSERT_TRUE(server.listening()) << server.error();
    std::string port = std::string("RAW:") + kQueue;
    ASSERT_EQ(VEK_IniciaPorta(port.c_str()), 1);
    auto* queue = dynamic_cast<DevicePrinterQueue*>(libraryState().currentDevice.get());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(libraryState().lineColumns, 48);  // nothing asked, nothing sent
    EXPECT_EQ(server.connections(), 0);

    ASSERT_EQ(receipt(), 1);
    EXPECT_EQ(queue->pendingBytes(), 0u);  // handed on when the call returned
    EXPECT_EQ(receivedAfterJobs(server, 1), expected);
    ASSERT_TRUE(printer_.waitForReceipts(1, 5000));

    // The next call is the next job.
    ASSERT_EQ(VEK_ImprimeTextoTag("<b>second</b> job<gui></gui>"), 1);
    std::string both = receivedAfterJobs(server, 2);
    EXPECT_EQ(both.substr(0, expected.size()), expected);
    EXPECT_NE(both.find("second"), std::string::npos);
    VEK_FechaPorta();
}

TEST_F(PrinterQueueCupsLinuxTest, AnUnknownQueueFailsTheOpen) {
    StdoutCapture out;
    EXPECT_EQ(VEK_IniciaPorta("RAW:quilvane-no-such-queue"), 0);
    EXPECT_EQ(out.text(), "unable to open printer queue quilvane-no-such-queue\n");
}

// Print servers that never answer, without a cupsd: the open fails within
// TempoConexao, or within the default wait when it is 0.
struct SilentServerCase {
    const char* name;
    const char* address;
    bool acceptsConnections;
    const char* tempoConexao;
    const char* message;
};

class PrinterQueueSilentServerTest : public LibraryTest,
                                     public ::testing::WithParamInterface<SilentServerCase> {};

TEST_P(PrinterQueueSilentServerTest, TheOpenFailsInTime) {
    const SilentServerCase& server = GetParam();
    std::unique_ptr<SilentListener> silent;
    std::unique_ptr<FullListener> full;
    if (server.acceptsConnections) {
        silent = std::make_unique<SilentListener>(server.address, 631);
        ASSERT_TRUE(silent->ready());
    } else {
        full = std::make_unique<FullListener>(server.address, 631);
        ASSERT_TRUE(full->ready());
    }
    ::setenv("CUPS_SERVER", (std::string(server.address) + ":631").c_str(), 1);
    ASSERT_EQ(VEK_DefineOpcao("TempoConexao", server.tempoConexao), 1);
    // A thread of its own reads CUPS_SERVER afresh: libcups keeps the server
    // it found for each thread.
    int opened = -1;
    std::string output;
    auto start = std::chrono::steady_clock::now();
    std::thread host([&] {
        StdoutCapture out;
        opened = VEK_IniciaPorta("RAW:caixa");
        output = out.text();
    });
    host.join();
    auto took = std::chrono::steady_clock::now() - start;
    ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(output, server.message);
    EXPECT_LT(took, std::chrono::seconds(45));  // libcups alone waited 90 s and more
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PrinterQueueSilentServerTest,
    ::testing::Values(
        SilentServerCase{"AcceptsAndNeverAnswers", "127.0.11.1", true, "0",
                         "unable to open printer queue caixa: no print server answered within "
                         "10000 ms\n"},
        SilentServerCase{"NeverAccepts", "127.0.11.2", false, "1000",
                         "unable to open printer queue caixa: no print server answered within "
                         "1000 ms\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilvane::testing
