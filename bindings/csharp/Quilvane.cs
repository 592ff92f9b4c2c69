// SPDX-License-Identifier: LGPL-2.1-or-later
// C# bindings of quilvane, the ESC/POS receipt printer driver library.
//
// Vek and Zal declare the exported functions of the two families under
// their own names (Vek.ImprimeTexto is VEK_ImprimeTexto), with the stdcall
// convention of quilvane.dll; Printer wraps the VEK_ family with .NET types:
// bool results, Status enums, strings in the printers' code page 850.
//
//   using Quilvane;
//   var printer = new Printer();
//   if (printer.Open("192.168.0.50")) {        // or "COM1", "/dev/ttyUSB0"
//       printer.PrintText("Olá, mundo\n");
//       printer.Cut();
//       Console.WriteLine(printer.ReadStatus()); // Ready
//       printer.Close();
//   }
//
// On Windows the library is quilvane.dll, built for 32-bit (x86) and 64-bit
// (x64) processes: either the one of the process's kind beside the program,
// or both in the subfolders x86\ and x64\ of the program's folder, as the
// Windows zip lays them out; the bindings then load the one that matches the
// process (an "Any CPU" program runs as 64-bit on a 64-bit Windows). On Linux
// (mono, .NET) it is libquilvane.so, found through the loader's search path
// (LD_LIBRARY_PATH).
//
// Printer.Create() makes a printer of its own, for a program that drives
// several (the till, the kitchen, the bar), from any threads:
//
//   using (var kitchen = Printer.Create()) {   // VEK_CriaImpressora
//       kitchen.Open("192.168.0.51");
//       kitchen.PrintText("2x Pastel de queijo\n");
//       kitchen.Cut();
//   }                                          // VEK_LiberaImpressora
//
// The library's functions act on the calling thread's current printer
// (Vek.SelecionaImpressora chooses it); Printer objects select theirs before
// each call, and new Printer() goes back to the default printer.
//
// Texts: the byte[] overloads send the bytes up to their first zero byte
// (Native.Text adds the zero and encodes a string in code page 850); the
// string overloads marshal as the platform's ANSI text (the Windows code
// page, UTF-8 on Linux) and suit ASCII texts and file paths. The functions
// that fill a buffer (LeModelo, LeVersaoFirmware, LeDataVersaoFirmware: at
// least 51 bytes; VersaoLib: at least 9; ListaPortas: its size given) take a
// zeroed byte[] that the library writes into.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Quilvane
{
    /// <summary>Results of Le_Status.</summary>
    public enum Status
    {
        NoStatus = 0,       // offline, no answer, or the port is closed
        PaperNearEnd = 5,
        CoverOpen = 9,
        Ready = 24,
        PaperEnd = 32,
    }

    /// <summary>Results of Le_Status_Gaveta: the drawer sensor's two states
    /// as the connector pin set with ModoGaveta reports them.</summary>
    public enum DrawerStatus
    {
        NoAnswer = 0,
        Level1 = 1,
        Level2 = 2,
    }

    /// <summary>The ten linear barcodes.</summary>
    public enum Barcode
    {
        Codabar, Code128, Code128C, Code39, Code93, Ean13, Ean8, Itf, Upca, Upce,
    }

    /// <summary>The library's name, the calling convention and the texts the
    /// functions take.</summary>
    public static class Native
    {
        /// <summary>quilvane.dll on Windows, libquilvane.so on Linux.</summary>
        public const string Library = "quilvane";

        [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);

        static bool loaded;

        /// <summary>On Windows, loads x64\quilvane.dll or x86\quilvane.dll
        /// of the program's folder, the one of the process's kind, unless a
        /// quilvane.dll lies beside the program. The declarations below then
        /// bind to the module already loaded. Called before the first call of
        /// Vek or Zal; without either DLL nothing happens and the first call
        /// reports the missing library as usual.</summary>
        public static void LoadMatchingLibrary()
        {
            if (loaded || Environment.OSVersion.Platform != PlatformID.Win32NT)
                return;
            loaded = true;
            string folder = AppDomain.CurrentDomain.BaseDirectory;
            if (System.IO.File.Exists(System.IO.Path.Combine(folder, "quilvane.dll")))
                return;
            string kind = IntPtr.Size == 8 ? "x64" : "x86";
            string path = System.IO.Path.Combine(folder, kind, "quilvane.dll");
            if (System.IO.File.Exists(path))
                LoadLibraryW(path);
        }

        /// <summary>Bytes an identification reply needs (51) and some spare.</summary>
        public const int IdentificationBufferSize = 64;

        // The characters of the bytes 80 to FF in code page 850.
        const string UpperHalf =
            "\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7" +
            "\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5" +
            "\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9" +
            "\u00FF\u00D6\u00DC\u00F8\u00A3\u00D8\u00D7\u0192" +
            "\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA" +
            "\u00BF\u00AE\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB" +
            "\u2591\u2592\u2593\u2502\u2524\u00C1\u00C2\u00C0" +
            "\u00A9\u2563\u2551\u2557\u255D\u00A2\u00A5\u2510" +
            "\u2514\u2534\u252C\u251C\u2500\u253C\u00E3\u00C3" +
            "\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u00A4" +
            "\u00F0\u00D0\u00CA\u00CB\u00C8\u0131\u00CD\u00CE" +
            "\u00CF\u2518\u250C\u2588\u2584\u00A6\u00CC\u2580" +
            "\u00D3\u00DF\u00D4\u00D2\u00F5\u00D5\u00B5\u00FE" +
            "\u00DE\u00DA\u00DB\u00D9\u00FD\u00DD\u00AF\u00B4" +
            "\u00AD\u00B1\u2017\u00BE\u00B6\u00A7\u00F7\u00B8" +
            "\u00B0\u00A8\u00B7\u00B9\u00B3\u00B2\u25A0\u00A0";

        /// <summary>The text in code page 850 with a terminating zero byte;
        /// characters the code page lacks become '?'.</summary>
        public static byte[] Text(string text)
        {
            if (text == null) text = "";
            var bytes = new byte[text.Length + 1];
            for (int i = 0; i < text.Length; ++i) bytes[i] = Encode(text[i]);
            return bytes;
        }

        /// <summary>The bytes with a terminating zero byte added.</summary>
        public static byte[] Text(byte[] bytes)
        {
            if (bytes == null) return new byte[1];
            var terminated = new byte[bytes.Length + 1];
            Array.Copy(bytes, terminated, bytes.Length);
            return terminated;
        }

        /// <summary>The code page 850 text of a buffer, up to its first zero byte.</summary>
        public static string FromBuffer(byte[] buffer)
        {
            var text = new StringBuilder();
            foreach (byte b in buffer)
            {
                if (b == 0) break;
                text.Append(b < 0x80 ? (char)b : UpperHalf[b - 0x80]);
            }
            return text.ToString();
        }

        static byte Encode(char c)
        {
            if (c < 0x80) return (byte)c;
            int at = UpperHalf.IndexOf(c);
            return at < 0 ? (byte)'?' : (byte)(0x80 + at);
        }
    }

    /// <summary>The VEK_ functions, under their exported names without the
    /// prefix.</summary>
    public static class Vek
    {
        const string Library = Native.Library;
        static Vek() { Native.LoadMatchingLibrary(); }
        // The standard convention of 32-bit Windows DLLs; the one convention
        // of 64-bit Windows and of other platforms.
        const CallingConvention Convention = CallingConvention.StdCall;

        [DllImport(Library, EntryPoint = "VEK_ConfiguraTaxaSerial",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfiguraTaxaSerial(int baud);

        [DllImport(Library, EntryPoint = "VEK_IniciaPorta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int IniciaPorta(byte[] port);

        [DllImport(Library, EntryPoint = "VEK_IniciaPorta",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int IniciaPorta(string port);

        [DllImport(Library, EntryPoint = "VEK_FechaPorta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int FechaPorta();

        [DllImport(Library, EntryPoint = "VEK_ImprimeTexto",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeTexto(byte[] text);

        [DllImport(Library, EntryPoint = "VEK_ImprimeTexto",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeTexto(string text);

        [DllImport(Library, EntryPoint = "VEK_ImprimeTextoTag",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeTextoTag(byte[] taggedText);

        [DllImport(Library, EntryPoint = "VEK_ImprimeTextoTag",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeTextoTag(string taggedText);

        [DllImport(Library, EntryPoint = "VEK_FormataTX",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int FormataTX(byte[] text,
                                           int font,
                                           int reserved,
                                           int underline,
                                           int expanded,
                                           int emphasized);

        [DllImport(Library, EntryPoint = "VEK_FormataTX",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int FormataTX(string text,
                                           int font,
                                           int reserved,
                                           int underline,
                                           int expanded,
                                           int emphasized);

        [DllImport(Library, EntryPoint = "VEK_AcionaGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int AcionaGuilhotina(int cutMode);

        [DllImport(Library, EntryPoint = "VEK_ComandoTX",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ComandoTX(byte[] bytes, int count);

        [DllImport(Library, EntryPoint = "VEK_Le_Status",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int Le_Status();

        [DllImport(Library, EntryPoint = "VEK_Le_Status_Gaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int Le_Status_Gaveta();

        [DllImport(Library, EntryPoint = "VEK_LinhasGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LinhasGuilhotina(byte[] feedLines);

        [DllImport(Library, EntryPoint = "VEK_LinhasGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int LinhasGuilhotina(string feedLines);

        [DllImport(Library, EntryPoint = "VEK_ConfigurarGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfigurarGuilhotina(int enable, int feedLines);

        [DllImport(Library, EntryPoint = "VEK_StatusGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int StatusGuilhotina();

        [DllImport(Library, EntryPoint = "VEK_ModoGaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ModoGaveta(int drawerMode);

        [DllImport(Library, EntryPoint = "VEK_ConfiguraCodigoBarras",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfiguraCodigoBarras(int barHeight,
                                                       int widthCode,
                                                       int hriPosition,
                                                       int hriFont,
                                                       int leftMargin);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODABAR",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODABAR(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODABAR",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODABAR(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE128",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE128(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE128",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE128(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE128C",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE128C(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE128C",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE128C(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE39",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE39(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE39",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE39(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE93",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE93(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasCODE93",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE93(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasEAN13",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasEAN13(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasEAN13",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasEAN13(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasEAN8",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasEAN8(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasEAN8",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasEAN8(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasITF",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasITF(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasITF",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasITF(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasUPCA",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasUPCA(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasUPCA",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasUPCA(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasUPCE",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasUPCE(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasUPCE",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasUPCE(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasPDF417",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasPDF417(byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasPDF417",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasPDF417(string data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasQRCODE",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                           int moduleSize,
                                                           int extra1,
                                                           int extra2,
                                                           int extra3,
                                                           byte[] data);

        [DllImport(Library, EntryPoint = "VEK_ImprimeCodigoBarrasQRCODE",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                           int moduleSize,
                                                           int extra1,
                                                           int extra2,
                                                           int extra3,
                                                           string data);

        [DllImport(Library, EntryPoint = "VEK_GerarQRCodeArquivo",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int GerarQRCodeArquivo(byte[] filePath, byte[] text);

        [DllImport(Library, EntryPoint = "VEK_GerarQRCodeArquivo",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int GerarQRCodeArquivo(string filePath, string text);

        [DllImport(Library, EntryPoint = "VEK_ImprimeBitmap",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeBitmap(byte[] imagePath);

        [DllImport(Library, EntryPoint = "VEK_ImprimeBitmap",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeBitmap(string imagePath);

        [DllImport(Library, EntryPoint = "VEK_LeModelo",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeModelo([In, Out] byte[] model);

        [DllImport(Library, EntryPoint = "VEK_LeVersaoFirmware",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeVersaoFirmware([In, Out] byte[] firmwareVersion);

        [DllImport(Library, EntryPoint = "VEK_LeDataVersaoFirmware",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeDataVersaoFirmware([In, Out] byte[] firmwareDate);

        [DllImport(Library, EntryPoint = "VEK_AcionaGaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int AcionaGaveta();

        [DllImport(Library, EntryPoint = "VEK_ImprimeSAT",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeSAT(byte[] xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "VEK_ImprimeSAT",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeSAT(string xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "VEK_ImprimeSAT_Cancelamento",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeSAT_Cancelamento(byte[] xmlPath,
                                                         byte[] note,
                                                         byte[] testDocument);

        [DllImport(Library, EntryPoint = "VEK_ImprimeSAT_Cancelamento",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeSAT_Cancelamento(string xmlPath,
                                                         string note,
                                                         string testDocument);

        [DllImport(Library, EntryPoint = "VEK_ImprimeNFCe",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeNFCe(byte[] xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "VEK_ImprimeNFCe",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeNFCe(string xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "VEK_VersaoLib",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int VersaoLib([In, Out] byte[] version);

        [DllImport(Library, EntryPoint = "VEK_HabilitarLog",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int HabilitarLog(int enable);

        /// <summary>Sets an option of docs/options.md by name ("TempoConexao",
        /// "5000"); 1 when it exists and takes the value.</summary>
        [DllImport(Library, EntryPoint = "VEK_DefineOpcao",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int DefineOpcao(string name, string value);

        /// <summary>Proof of printing: 1 when the printer confirms that it has
        /// printed everything sent before and is ready; 0 for a fault, no
        /// confirmation within timeoutMs (0 or less: 10 s) or a port that
        /// carries no answer back.</summary>
        [DllImport(Library, EntryPoint = "VEK_ConfirmaImpressao",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfirmaImpressao(int timeoutMs);

        /// <summary>The port list: names each followed by a line feed, and a
        /// zero byte; 1 when they fit in size bytes.</summary>
        [DllImport(Library, EntryPoint = "VEK_ListaPortas",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ListaPortas([In, Out] byte[] list, int size);

        /// <summary>Makes a printer of its own: its port closed, the library's
        /// default settings, the default printer's options of this moment; its
        /// number (1 or more), or 0 when none could be made.</summary>
        [DllImport(Library, EntryPoint = "VEK_CriaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int CriaImpressora();

        /// <summary>Makes the printer the calling thread's current one, which
        /// every other function acts on (0, the default printer, is every
        /// thread's first); 0 for a number that names no printer.</summary>
        [DllImport(Library, EntryPoint = "VEK_SelecionaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int SelecionaImpressora(int printer);

        /// <summary>Closes the printer's port and frees it, once a call on it
        /// ends; 0 for the default printer or an unknown number.</summary>
        [DllImport(Library, EntryPoint = "VEK_LiberaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LiberaImpressora(int printer);
    }

    /// <summary>The ZAL_ functions: each calls its VEK_ namesake;
    /// Zal.LeModelo reports the model "_GP-80300" as "Halvo-90".</summary>
    public static class Zal
    {
        const string Library = Native.Library;
        static Zal() { Native.LoadMatchingLibrary(); }
        const CallingConvention Convention = CallingConvention.StdCall;

        [DllImport(Library, EntryPoint = "ZAL_ConfiguraTaxaSerial",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfiguraTaxaSerial(int baud);

        [DllImport(Library, EntryPoint = "ZAL_IniciaPorta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int IniciaPorta(byte[] port);

        [DllImport(Library, EntryPoint = "ZAL_IniciaPorta",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int IniciaPorta(string port);

        [DllImport(Library, EntryPoint = "ZAL_FechaPorta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int FechaPorta();

        [DllImport(Library, EntryPoint = "ZAL_ImprimeTexto",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeTexto(byte[] text);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeTexto",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeTexto(string text);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeTextoTag",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeTextoTag(byte[] taggedText);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeTextoTag",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeTextoTag(string taggedText);

        [DllImport(Library, EntryPoint = "ZAL_FormataTX",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int FormataTX(byte[] text,
                                           int font,
                                           int reserved,
                                           int underline,
                                           int expanded,
                                           int emphasized);

        [DllImport(Library, EntryPoint = "ZAL_FormataTX",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int FormataTX(string text,
                                           int font,
                                           int reserved,
                                           int underline,
                                           int expanded,
                                           int emphasized);

        [DllImport(Library, EntryPoint = "ZAL_AcionaGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int AcionaGuilhotina(int cutMode);

        [DllImport(Library, EntryPoint = "ZAL_ComandoTX",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ComandoTX(byte[] bytes, int count);

        [DllImport(Library, EntryPoint = "ZAL_Le_Status",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int Le_Status();

        [DllImport(Library, EntryPoint = "ZAL_Le_Status_Gaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int Le_Status_Gaveta();

        [DllImport(Library, EntryPoint = "ZAL_LinhasGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LinhasGuilhotina(byte[] feedLines);

        [DllImport(Library, EntryPoint = "ZAL_LinhasGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int LinhasGuilhotina(string feedLines);

        [DllImport(Library, EntryPoint = "ZAL_ConfigurarGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfigurarGuilhotina(int enable, int feedLines);

        [DllImport(Library, EntryPoint = "ZAL_StatusGuilhotina",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int StatusGuilhotina();

        [DllImport(Library, EntryPoint = "ZAL_ModoGaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ModoGaveta(int drawerMode);

        [DllImport(Library, EntryPoint = "ZAL_ConfiguraCodigoBarras",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfiguraCodigoBarras(int barHeight,
                                                       int widthCode,
                                                       int hriPosition,
                                                       int hriFont,
                                                       int leftMargin);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODABAR",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODABAR(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODABAR",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODABAR(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE128",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE128(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE128",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE128(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE128C",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE128C(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE128C",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE128C(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE39",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE39(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE39",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE39(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE93",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasCODE93(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasCODE93",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasCODE93(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasEAN13",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasEAN13(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasEAN13",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasEAN13(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasEAN8",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasEAN8(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasEAN8",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasEAN8(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasITF",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasITF(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasITF",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasITF(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasUPCA",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasUPCA(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasUPCA",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasUPCA(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasUPCE",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasUPCE(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasUPCE",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasUPCE(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasPDF417",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasPDF417(byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasPDF417",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasPDF417(string data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasQRCODE",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                           int moduleSize,
                                                           int extra1,
                                                           int extra2,
                                                           int extra3,
                                                           byte[] data);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeCodigoBarrasQRCODE",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                           int moduleSize,
                                                           int extra1,
                                                           int extra2,
                                                           int extra3,
                                                           string data);

        [DllImport(Library, EntryPoint = "ZAL_GerarQRCodeArquivo",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int GerarQRCodeArquivo(byte[] filePath, byte[] text);

        [DllImport(Library, EntryPoint = "ZAL_GerarQRCodeArquivo",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int GerarQRCodeArquivo(string filePath, string text);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeBitmap",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeBitmap(byte[] imagePath);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeBitmap",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeBitmap(string imagePath);

        [DllImport(Library, EntryPoint = "ZAL_LeModelo",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeModelo([In, Out] byte[] model);

        [DllImport(Library, EntryPoint = "ZAL_LeVersaoFirmware",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeVersaoFirmware([In, Out] byte[] firmwareVersion);

        [DllImport(Library, EntryPoint = "ZAL_LeDataVersaoFirmware",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LeDataVersaoFirmware([In, Out] byte[] firmwareDate);

        [DllImport(Library, EntryPoint = "ZAL_AcionaGaveta",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int AcionaGaveta();

        [DllImport(Library, EntryPoint = "ZAL_ImprimeSAT",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeSAT(byte[] xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeSAT",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeSAT(string xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeSAT_Cancelamento",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeSAT_Cancelamento(byte[] xmlPath,
                                                         byte[] note,
                                                         byte[] testDocument);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeSAT_Cancelamento",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeSAT_Cancelamento(string xmlPath,
                                                         string note,
                                                         string testDocument);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeNFCe",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ImprimeNFCe(byte[] xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "ZAL_ImprimeNFCe",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int ImprimeNFCe(string xmlPath, int receiptType);

        [DllImport(Library, EntryPoint = "ZAL_VersaoLib",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int VersaoLib([In, Out] byte[] version);

        [DllImport(Library, EntryPoint = "ZAL_HabilitarLog",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int HabilitarLog(int enable);

        /// <summary>Sets an option of docs/options.md by name ("TempoConexao",
        /// "5000"); 1 when it exists and takes the value.</summary>
        [DllImport(Library, EntryPoint = "ZAL_DefineOpcao",
                   CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int DefineOpcao(string name, string value);

        [DllImport(Library, EntryPoint = "ZAL_ConfirmaImpressao",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ConfirmaImpressao(int timeoutMs);

        [DllImport(Library, EntryPoint = "ZAL_ListaPortas",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int ListaPortas([In, Out] byte[] list, int size);

        /// <summary>Makes a printer of its own: its port closed, the library's
        /// default settings, the default printer's options of this moment; its
        /// number (1 or more), or 0 when none could be made.</summary>
        [DllImport(Library, EntryPoint = "ZAL_CriaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int CriaImpressora();

        /// <summary>Makes the printer the calling thread's current one, which
        /// every other function acts on (0, the default printer, is every
        /// thread's first); 0 for a number that names no printer.</summary>
        [DllImport(Library, EntryPoint = "ZAL_SelecionaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int SelecionaImpressora(int printer);

        /// <summary>Closes the printer's port and frees it, once a call on it
        /// ends; 0 for the default printer or an unknown number.</summary>
        [DllImport(Library, EntryPoint = "ZAL_LiberaImpressora",
                   CallingConvention = Convention, ExactSpelling = true)]
        public static extern int LiberaImpressora(int printer);
    }

    /// <summary>The VEK_ functions with .NET types: true when the function
    /// did its work, Status enums, strings in code page 850.
    ///
    /// new Printer() drives the library's default printer (number 0), as
    /// every such object of the process does; Printer.Create() makes a
    /// printer of its own, with its own port, settings and options, which
    /// Dispose closes and frees. Each method selects its object's printer on
    /// the calling thread (only when the thread's choice must change) and
    /// makes its call under the object's lock: an object may be shared by
    /// threads, whose calls on it then run one after the other, and Dispose
    /// waits for a call in progress. Calls on different printers run at the
    /// same time.</summary>
    public sealed class Printer : IDisposable
    {
        static byte[] T(string text) { return Native.Text(text); }
        static bool Done(int result) { return result == 1; }

        // The printer each thread has selected through Printer objects; a
        // thread starts on the default printer, 0. A program that drives the
        // default printer alone never selects, and calls exactly what it
        // called before printers could be made.
        [ThreadStatic] static int selected;

        readonly object gate = new object();
        readonly int number;
        bool disposed;

        /// <summary>The default printer, number 0. Dispose leaves it as it is.</summary>
        public Printer() { }

        Printer(int number) { this.number = number; }

        /// <summary>A printer of its own (Vek.CriaImpressora): its port closed,
        /// the library's default settings and the default printer's options of
        /// this moment. InvalidOperationException when the library can make no
        /// printer.</summary>
        public static Printer Create()
        {
            int made = Vek.CriaImpressora();
            if (made <= 0) throw new InvalidOperationException("the library could not make a printer");
            return new Printer(made);
        }

        /// <summary>The library's number of the printer: 0 for the default one.</summary>
        public int Number { get { return number; } }

        /// <summary>The object's lock, which each call holds: lock (printer.SyncRoot)
        /// around several calls keeps them together, so that a job of several
        /// calls is not mixed with the calls other threads make on this object
        /// meanwhile.</summary>
        public object SyncRoot { get { return gate; } }

        /// <summary>Whether Dispose freed the printer.</summary>
        public bool IsDisposed { get { lock (gate) return disposed; } }

        // Held from the selection to the end of the call: Dispose on another
        // thread cannot free the printer in between, which would send the
        // call to the default printer.
        int Call(Func<int> function)
        {
            lock (gate)
            {
                if (disposed) throw new ObjectDisposedException("Printer " + number);
                if (selected != number)
                {
                    if (Vek.SelecionaImpressora(number) != 1)
                        throw new InvalidOperationException("the library knows no printer " + number);
                    selected = number;
                }
                return function();
            }
        }

        /// <summary>Makes this printer the calling thread's current one
        /// (Vek.SelecionaImpressora) for code that calls the Vek or Zal
        /// functions itself; the methods of the object need no Select().</summary>
        public bool Select()
        {
            lock (gate)
            {
                if (disposed) throw new ObjectDisposedException("Printer " + number);
                if (Vek.SelecionaImpressora(number) != 1) return false;
                selected = number;
                return true;
            }
        }

        /// <summary>Closes the port of a printer made by Create and frees it
        /// (Vek.LiberaImpressora), once a call of another thread on it ends;
        /// later calls throw ObjectDisposedException. Nothing for the default
        /// printer, or after the first time.</summary>
        public void Dispose()
        {
            if (number == 0) return;
            lock (gate)
            {
                if (disposed) return;
                disposed = true;
                Vek.LiberaImpressora(number);
                // The library moves the threads that had it selected back to
                // the default printer; this thread's record follows.
                if (selected == number) selected = 0;
            }
        }

        string Query(Func<byte[], int> read)
        {
            var buffer = new byte[Native.IdentificationBufferSize];  // zeroed
            return Call(() => read(buffer)) == 1 ? Native.FromBuffer(buffer) : null;
        }

        /// <summary>Opens and identifies the printer: a serial port ("COM1",
        /// "/dev/ttyUSB0"), a USB printer ("USB:1"), a printer queue
        /// ("RAW:queue") or the address of a printer on TCP port 9100.</summary>
        public bool Open(string port) { return Done(Call(() => Vek.IniciaPorta(T(port)))); }

        /// <summary>The ports this machine offers, each as Open takes it: USB
        /// printers, serial and parallel ports, then the printer queues
        /// ("RAW:queue"). Needs no open port.</summary>
        public string[] ListPorts()
        {
            for (int size = 4096; size <= 16 << 20; size *= 4)
            {
                var buffer = new byte[size];
                if (Call(() => Vek.ListaPortas(buffer, size)) == 1)
                    return Native.FromBuffer(buffer).Split(new[] { '\n' },
                                                          StringSplitOptions.RemoveEmptyEntries);
            }
            return new string[0];
        }
        public bool Close() { return Done(Call(() => Vek.FechaPorta())); }
        /// <summary>The baud rate of the next serial open (19200 by default).</summary>
        public bool SetSerialRate(int baud) { return Done(Call(() => Vek.ConfiguraTaxaSerial(baud))); }

        /// <summary>The text as it is, no line end added.</summary>
        public bool PrintText(string text) { return Done(Call(() => Vek.ImprimeTexto(T(text)))); }
        public bool PrintText(byte[] text) { return Done(Call(() => Vek.ImprimeTexto(Native.Text(text)))); }
        /// <summary>Text with tags such as &lt;b&gt;, &lt;ce&gt;, &lt;ean13&gt;,
        /// &lt;gui&gt;.</summary>
        public bool PrintTaggedText(string text) { return Done(Call(() => Vek.ImprimeTextoTag(T(text)))); }
        /// <summary>Font A (or the small font B), underline, double width and
        /// bold, then the text; the formatting stays in force.</summary>
        public bool PrintFormatted(string text, bool smallFont = false, bool underline = false,
                                   bool expanded = false, bool emphasized = false)
        {
            return Done(Call(() => Vek.FormataTX(T(text), smallFont ? 1 : 2, 0, underline ? 1 : 0,
                                      expanded ? 1 : 0, emphasized ? 1 : 0)));
        }

        /// <summary>The feed lines, then a full (or partial) cut.</summary>
        public bool Cut(bool full = true) { return Done(Call(() => Vek.AcionaGuilhotina(full ? 1 : 0))); }
        public bool SetCutFeedLines(int lines)
        {
            return Done(Call(() => Vek.LinhasGuilhotina(T(lines.ToString()))));
        }
        public bool ConfigureCutter(bool enabled, int feedLines)
        {
            return Done(Call(() => Vek.ConfigurarGuilhotina(enabled ? 1 : 0, feedLines)));
        }
        public bool CutterEnabled() { return Done(Call(() => Vek.StatusGuilhotina())); }
        public bool OpenDrawer() { return Done(Call(() => Vek.AcionaGaveta())); }
        /// <summary>The drawer pulse and sensor on connector pin 2 (false) or 5 (true).</summary>
        public bool SetDrawerPin5(bool pin5) { return Done(Call(() => Vek.ModoGaveta(pin5 ? 1 : 0))); }
        /// <summary>The bytes exactly, zero bytes included.</summary>
        public bool SendRaw(byte[] bytes) { return Done(Call(() => Vek.ComandoTX(bytes, bytes.Length))); }

        public Status ReadStatus() { return (Status)Call(() => Vek.Le_Status()); }
        public DrawerStatus ReadDrawerStatus() { return (DrawerStatus)Call(() => Vek.Le_Status_Gaveta()); }

        /// <summary>The model text, or null when the printer could not be asked.</summary>
        public string ReadModel() { return Query(Vek.LeModelo); }
        public string ReadFirmwareVersion() { return Query(Vek.LeVersaoFirmware); }
        public string ReadFirmwareDate() { return Query(Vek.LeDataVersaoFirmware); }
        /// <summary>The library version, "01.00.00".</summary>
        public string Version() { return Query(Vek.VersaoLib); }

        /// <summary>Height 1 to 255 dots, width 0 to 3, text position 0 to 3
        /// (none, above, below, both), text font 0 or 1, margin 0 to 575 dots.</summary>
        public bool ConfigureBarcodes(int height, int width, int hriPosition, int hriFont,
                                      int leftMargin)
        {
            return Done(Call(() => Vek.ConfiguraCodigoBarras(height, width, hriPosition, hriFont, leftMargin)));
        }

        public bool PrintBarcode(Barcode symbology, string data)
        {
            byte[] d = T(data);
            switch (symbology)
            {
                case Barcode.Codabar: return Done(Call(() => Vek.ImprimeCodigoBarrasCODABAR(d)));
                case Barcode.Code128: return Done(Call(() => Vek.ImprimeCodigoBarrasCODE128(d)));
                case Barcode.Code128C: return Done(Call(() => Vek.ImprimeCodigoBarrasCODE128C(d)));
                case Barcode.Code39: return Done(Call(() => Vek.ImprimeCodigoBarrasCODE39(d)));
                case Barcode.Code93: return Done(Call(() => Vek.ImprimeCodigoBarrasCODE93(d)));
                case Barcode.Ean13: return Done(Call(() => Vek.ImprimeCodigoBarrasEAN13(d)));
                case Barcode.Ean8: return Done(Call(() => Vek.ImprimeCodigoBarrasEAN8(d)));
                case Barcode.Itf: return Done(Call(() => Vek.ImprimeCodigoBarrasITF(d)));
                case Barcode.Upca: return Done(Call(() => Vek.ImprimeCodigoBarrasUPCA(d)));
                case Barcode.Upce: return Done(Call(() => Vek.ImprimeCodigoBarrasUPCE(d)));
                default: throw new ArgumentOutOfRangeException("symbology");
            }
        }

        public bool PrintPdf417(string data)
        {
            return Done(Call(() => Vek.ImprimeCodigoBarrasPDF417(T(data))));
        }
        /// <summary>Level 0 to 3 (L, M, Q, H), module size in dots.</summary>
        public bool PrintQrCode(string data, int level = 1, int moduleSize = 4)
        {
            return Done(Call(() => Vek.ImprimeCodigoBarrasQRCODE(level, moduleSize, 0, 0, 0, T(data))));
        }

        /// <summary>An image file (PNG, JPEG, BMP, ...) as raster graphics.</summary>
        public bool PrintImage(string path) { return Done(Call(() => Vek.ImprimeBitmap(path))); }
        /// <summary>The text as a QR code in a 24-bit BMP file.</summary>
        public bool WriteQrCodeBitmap(string path, string text)
        {
            return Done(Call(() => Vek.GerarQRCodeArquivo(path, text)));
        }

        /// <summary>The receipt extract of a CF-e SAT sale XML file; summary
        /// leaves out the items and payments.</summary>
        public bool PrintSatReceipt(string xmlPath, bool summary = false)
        {
            return Done(Call(() => Vek.ImprimeSAT(xmlPath, summary ? 'S' : 'F')));
        }
        /// <summary>The receipt extract of a CF-e SAT cancellation XML file.</summary>
        public bool PrintSatCancellation(string xmlPath, string note = "",
                                         bool testDocument = false)
        {
            return Done(Call(() => Vek.ImprimeSAT_Cancelamento(xmlPath, note, testDocument ? "N" : "")));
        }

        /// <summary>The DANFE NFC-e of an NFC-e XML file (nfeProc, or NFe
        /// alone in contingency); summary leaves out the item detail.</summary>
        public bool PrintNfce(string xmlPath, bool summary = false)
        {
            return Done(Call(() => Vek.ImprimeNFCe(xmlPath, summary ? 'S' : 'F')));
        }

        /// <summary>The call log, quilvane_DD_MM_YYYY.log in the current directory.</summary>
        public bool EnableLog(bool enabled) { return Done(Call(() => Vek.HabilitarLog(enabled ? 1 : 0))); }

        /// <summary>Sets an option by name (docs/options.md); false when the
        /// option does not exist or refuses the value.</summary>
        public bool SetOption(string name, string value) { return Done(Call(() => Vek.DefineOpcao(name, value))); }
        /// <summary>The connect time-out of network printers, "TempoConexao".</summary>
        public bool SetConnectTimeout(int milliseconds)
        {
            return SetOption("TempoConexao", milliseconds.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }
        /// <summary>The printer's code page, "PaginaCodigo" (850, 860, 858, 437,
        /// 1252): selected after each open and used by the CF-e receipt. This
        /// class's string texts stay in code page 850; a host printing on another
        /// page passes byte[] texts, or sets "CodificacaoTexto" and passes bytes
        /// in that encoding.</summary>
        public bool SetCodePage(int page)
        {
            return SetOption("PaginaCodigo", page.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }
        /// <summary>"EsperaResposta": status and identification replies read as
        /// soon as they are complete (true) or after the fixed waits.</summary>
        public bool SetShortReplyWaits(bool shortWaits) { return SetOption("EsperaResposta", shortWaits ? "curta" : "fixa"); }
        /// <summary>"Diagnosticos": "saida" (standard output), "log" or "nenhum".</summary>
        public bool SetDiagnostics(string where) { return SetOption("Diagnosticos", where); }
    }
}
