// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host prints through quilvane.dll to the virtual printer on a
// loopback listener.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dll_host.h"
#include "file_text.h"
#include "test_printer.h"

namespace quilvane::testing {
namespace {

TEST(DllTcpHostWindowsTest, OpensIdentifiesAndPrints) {
    TestPrinter printer;
    TcpTransport server(printer, "127.0.0.41");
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

// A Windows-1252 host on a code page 860 printer that wants its status at
// once: the options through the DLL, the page selected after the open.
TEST(DllTcpHostWindowsTest, ConvertsHostTextAndReadsTheStatusAsSoonAsItComes) {
    TestPrinter printer;
    TcpTransport server(printer, "127.0.0.143");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    EXPECT_EQ(host.invoke("VEK_DefineOpcao", "CodificacaoTexto", "cp1252"), 1);
    EXPECT_EQ(host.invoke("ZAL_DefineOpcao", "PaginaCodigo", "860"), 1);
    EXPECT_EQ(host.invoke("VEK_DefineOpcao", "EsperaResposta", "curta"), 1);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(host.iniciaPorta("127.0.0.143"), 1);
    EXPECT_EQ(host.invoke("VEK_Le_Status"), 24);
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    // The fixed waits take 900 ms for the open and 750 ms for the status.
    EXPECT_LT(spent, 1200);
    EXPECT_EQ(host.imprimeTexto("P\xC3O p\xE3o \x80\n"), 1);
    ASSERT_TRUE(printer.waitForText("P\x8EO p\x84o ?\n", 5000));
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_TRUE(server.waitForDisconnect(5000));
    EXPECT_EQ(printer.received(),
              "\x1D\x49\x43\x1D\x49\x41\x1D\x49\x44\x1B\x74\x03"
              "\x10\x04\x02\x10\x04\x04\x10\x04\x01"
              "P\x8EO p\x84o ?\n");
}

TEST(DllTcpHostWindowsTest, SendsBarcodesSymbolsCutsAndLargeRawCommands) {
    TestPrinter printer;
    TcpTransport server(printer, "127.0.0.42");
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

    const std::string barcode(
        "\x1D\x48\x00\x1D\x66\x00\x1D\x68\xA2\x1D\x77\x02\x1D\x6B\x02"
        "789012345678\0",
        28);
    const std::string qr(
        "\x1B\x61\x01"
        "\x1D\x28\x6B\x03\x00\x31\x43\x06"
        "\x1D\x28\x6B\x03\x00\x31\x45\x31"
        "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"
        "\x1D\x28\x6B\x03\x00\x31\x52\x30"
        "\x1D\x28\x6B\x06\x00\x31\x50\x30"
        "ABC"
        "\x1D\x28\x6B\x03\x00\x31\x51\x30"
        "\x1B\x61\x00",
        58);
    const std::string cut("\r\n\r\n\r\n\r\n\x1D\x56\x00", 11);
    const std::string expected = barcode + qr + cut + raw;
    ASSERT_TRUE(printer.waitForBytes(identification + expected.size(), 10000));
    EXPECT_EQ(host.fechaPorta(), 1);
    EXPECT_TRUE(printer.received().substr(identification) == expected);
}

// An image file printed as one raster band, and a QR code written as a
// bitmap, through the DLL.
TEST(DllTcpHostWindowsTest, PrintsAnImageFileAndWritesAQrCodeBitmap) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quilvane-dll-images";
    std::filesystem::create_directories(folder);
    std::string image = (folder / "bar.pgm").string();
    std::string bitmap = (folder / "qr.bmp").string();
    {
        std::ofstream pgm(image, std::ios::binary);
        pgm << "P5\n40 2\n255\n" << std::string(80, '\0');
    }
    TestPrinter printer;
    TcpTransport server(printer, "127.0.0.71");
    ASSERT_TRUE(server.listening());
    DllHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_EQ(host.iniciaPorta("127.0.0.71"), 1);
    auto imprimeBitmap = host.function<int(__stdcall*)(const char*)>("ZAL_ImprimeBitmap");
    auto gerarQrCode =
        host.function<int(__stdcall*)(const char*, const char*)>("VEK_GerarQRCodeArquivo");
    ASSERT_NE(imprimeBitmap, nullptr);
    ASSERT_NE(gerarQrCode, nullptr);
    EXPECT_EQ(imprimeBitmap(image.c_str()), 1);
    // 40 dots pack into 8 bytes per row, 2 rows into 32.
    std::string row = std::string(5, '\xFF') + std::string(3, '\0');
    std::string band =
        std::string("\x1D\x76\x30\x00\x08\x00\x20\x00", 8) + row + row + std::string(30 * 8, '\0');
    ASSERT_TRUE(printer.waitForText(band, 5000));
    EXPECT_EQ(host.fechaPorta(), 1);

    EXPECT_EQ(gerarQrCode(bitmap.c_str(), "https://example.com/?p=AbC+/xyz=="), 1);
    std::string bmp = readFile(bitmap);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quilvane::testing
