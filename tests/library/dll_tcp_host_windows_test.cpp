// A Windows host prints through quilvane.dll to a network printer double on
// a loopback listener.
#include "dll_host.h"
#include "tcp_printer.h"

namespace quilvane::testing {
namespace {

TEST(DllTcpHostWindowsTest, OpensIdentifiesAndPrints) {
    PrinterDouble printer("_GP-80300");
    TcpPrinter server(printer, "127.0.0.41");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.0.41"), 1);
    char model[64] = {};
    EXPECT_EQ(host.zalLeModelo(model), 1);
    EXPECT_STREQ(model, "Halvo-90");
    EXPECT_EQ(host.imprimeTexto("via TCP\n"), 1);
    ASSERT_TRUE(printer.waitForText("via TCP\n", 5000));
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_TRUE(server.waitForDisconnect(5000));
    EXPECT_EQ(printer.received(), "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44\x1D\x49\x43via TCP\n");
}

}  // namespace
}  // namespace quilvane::testing
