// A Windows host prints through quilvane.dll to a network printer double on
// a loopback listener.
#include <string>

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

TEST(DllTcpHostWindowsTest, SendsBarcodesSymbolsCutsAndLargeRawCommands) {
    PrinterDouble printer;
    TcpPrinter server(printer, "127.0.0.42");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.0.42"), 1);
    std::size_t identification = 9;
    ASSERT_TRUE(printer.waitForBytes(identification, 5000));

    std::string raw(200 * 1024, '\0');
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i * 7 + 3);
    EXPECT_EQ(host.invoke("VEK_ImprimeCodigoBarrasEAN13", "789012345678"), 1);
    EXPECT_EQ(host.invoke("ZAL_ImprimeCodigoBarrasQRCODE", 1, 6, 0, 0, 0, "ABC"), 1);
    EXPECT_EQ(host.invoke("VEK_AcionaGuilhotina", 1), 1);
    EXPECT_EQ(host.invoke("ZAL_ComandoTX", raw.data(), static_cast<int>(raw.size())), 1);

    const std::string barcode("\x1D\x48\x00\x1D\x66\x00\x1D\x68\xA2\x1D\x77\x02\x1D\x6B\x02"
                              "789012345678\0", 28);
    const std::string qr("\x1B\x61\x01"
                         "\x1D\x28\x6B\x03\x00\x31\x43\x06"
                         "\x1D\x28\x6B\x03\x00\x31\x45\x31"
                         "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"
                         "\x1D\x28\x6B\x03\x00\x31\x52\x30"
                         "\x1D\x28\x6B\x06\x00\x31\x50\x30" "ABC"
                         "\x1D\x28\x6B\x03\x00\x31\x51\x30"
                         "\x1B\x61\x00", 58);
    const std::string cut("\r\n\r\n\r\n\r\n\x1D\x56\x00", 11);
    const std::string expected = barcode + qr + cut + raw;
    ASSERT_TRUE(printer.waitForBytes(identification + expected.size(), 10000));
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_TRUE(printer.received().substr(identification) == expected);
}

}  // namespace
}  // namespace quilvane::testing
