// SPDX-License-Identifier: LGPL-2.1-or-later
// The C# bindings against libquilvane.so (mono): prints through the printer
// at the address given, reads its model and status.
//
//   mono PrintTest.exe <address>
using System;
using System.Text;
using Quilvane;

static class PrintTest
{
    static int failures = 0;

    static void Check(bool condition, string what)
    {
        Console.WriteLine((condition ? "ok   " : "FAIL ") + what);
        if (!condition) ++failures;
    }

    static int Main(string[] args)
    {
        string address = args[0];
        var printer = new Printer();

        Check(printer.Version() == "01.00.00", "Version() is 01.00.00");
        Check(printer.SetConnectTimeout(5000), "SetConnectTimeout(5000)");
        Check(!printer.SetOption("TempoConexao", "soon"), "a refused option value is false");
        Check(Zal.DefineOpcao("NoSuchOption", "1") == 0, "Zal.DefineOpcao of an unknown option");
        Check(printer.SetShortReplyWaits(true), "SetShortReplyWaits(true)");
        Check(printer.SetDiagnostics("nenhum"), "SetDiagnostics(nenhum)");
        Check(!printer.SetCodePage(852), "SetCodePage(852) is refused");
        Check(printer.SetCodePage(850), "SetCodePage(850)");
        string[] ports = printer.ListPorts();
        Check(Array.TrueForAll(ports, p => p.Length > 0 && p.IndexOf('\n') < 0),
              "ListPorts() gives one name per entry: " + string.Join(" ", ports));
        Check(Zal.ListaPortas(null, 0) == 0, "Zal.ListaPortas without a buffer is 0");
        Check(printer.Open(address), "Open(" + address + ")");

        string model = printer.ReadModel();
        Check(model == "_VPRINTER-80", "ReadModel() is _VPRINTER-80: " + model);
        var buffer = new byte[Native.IdentificationBufferSize];
        Check(Zal.LeModelo(buffer) == 1 && Native.FromBuffer(buffer) == "_VPRINTER-80",
              "Zal.LeModelo fills a byte buffer");
        Check(printer.ReadFirmwareVersion() == "1.0AQ", "ReadFirmwareVersion() is 1.0AQ");

        Check(printer.PrintText("C# açúcar e café\n"), "PrintText(string) in code page 850");
        Check(printer.PrintText(Encoding.ASCII.GetBytes("C# bytes\n")), "PrintText(byte[])");
        Check(Vek.ImprimeTexto("C# string overload\n") == 1, "Vek.ImprimeTexto(string)");
        Check(printer.PrintFormatted("C# bold\n", emphasized: true), "PrintFormatted");
        Check(printer.PrintFormatted("C# plain\n"), "PrintFormatted, plain");
        Check(printer.PrintTaggedText("<ce>C# centred</ce>"), "PrintTaggedText");
        Check(printer.PrintBarcode(Barcode.Ean13, "789012345678"), "PrintBarcode(Ean13)");
        Check(!printer.PrintBarcode(Barcode.Ean8, "12"), "a refused barcode is false");
        Check(printer.PrintQrCode("https://example.com/cs"), "PrintQrCode");
        Check(printer.SendRaw(new byte[] { 0x1B, 0x45, 0x00, 0x0A }), "SendRaw with a zero byte");
        Check(printer.ReadStatus() == Status.Ready, "ReadStatus() is Ready");
        Check(printer.ReadDrawerStatus() == DrawerStatus.Level1, "ReadDrawerStatus() is Level1");
        Check(printer.Cut(), "Cut()");
        Check(printer.Close(), "Close()");
        Check(!printer.PrintText("after close\n"), "PrintText after Close is false");
        return failures == 0 ? 0 : 1;
    }
}
