# SPDX-License-Identifier: LGPL-2.1-or-later
"""Python bindings of quilvane, the ESC/POS receipt printer driver library.

The module loads ``libquilvane.so.1`` (Linux, by its soname) or
``quilvane.dll`` (Windows; the DLL built for the interpreter's 32 or 64 bits) with ctypes and gives every exported function a
Python name::

    import quilvane

    printer = quilvane.Quilvane()              # the VEK_ family
    if printer.open_port("192.168.0.50"):      # or "COM1", "/dev/ttyUSB0"
        printer.print_text("Olá, mundo\\n")   # str: encoded in code page 850
        printer.cut()
        print(printer.read_status())           # Status.READY
        printer.close_port()

Texts may be ``str`` or ``bytes``. A ``str`` is encoded with the object's
``encoding`` (code page 850, the printers' own, by default; characters the
code page lacks become "?"); ``bytes`` go to the printer unchanged. The data
of QR codes and PDF417 symbols is the exception: a ``str`` is encoded as
UTF-8, the encoding phones and scanners read them in. File paths
may be ``str``, ``bytes`` or ``os.PathLike`` and are encoded as the operating
system names files. Texts end at their first zero byte, as C strings do:
``send_raw`` is the one function that sends zero bytes.

Functions that do or do not do their work return ``bool``; the status
functions return the enums ``Status`` and ``DrawerStatus``; the
identification functions return ``str``, or ``None`` when the printer could
not be asked.

A ``Quilvane`` object drives the library's default printer (number 0), and
every ``Quilvane`` object of a process drives that same printer. A
``Printer`` has the same methods and drives a printer of its own, with its
own port, settings and options, made when it is made and freed by
``close()`` or at the end of a ``with`` block::

    with quilvane.Printer() as kitchen:        # VEK_CriaImpressora
        kitchen.open_port("192.168.0.51")
        kitchen.print_text("2x Pastel de queijo\\n")
        kitchen.cut()
    # closed and freed here                    # VEK_LiberaImpressora

The library acts on the calling thread's current printer; each method
selects its object's printer on the calling thread first, so objects may be
used from any thread, and one thread may use several. Calls on different
printers run at the same time; calls on one printer from several threads run
one after the other. The selection is left to the objects: a program that
also calls ``VEK_SelecionaImpressora`` itself on a thread should use
``Printer.select()`` there instead.
"""

import ctypes
import ctypes.util
import enum
import os
import sys
import threading

__all__ = [
    "Quilvane", "Printer", "Status", "DrawerStatus", "CutMode", "DrawerPin", "Font", "Barcode",
    "HriPosition", "QrLevel", "FUNCTIONS", "find_library",
]

# Bytes the library reads into the caller's buffer for an identification
# query, and the size it asks the buffer to have.
_IDENTIFICATION_BUFFER = 64
_VERSION_BUFFER = 16


class Status(enum.IntEnum):
    """The result of ``read_status`` (VEK_Le_Status)."""
    NO_STATUS = 0        # offline, no answer, or the port is closed
    PAPER_NEAR_END = 5
    COVER_OPEN = 9
    READY = 24
    PAPER_END = 32


class DrawerStatus(enum.IntEnum):
    """The result of ``read_drawer_status`` (VEK_Le_Status_Gaveta).

    LEVEL_1 and LEVEL_2 are the two states of the drawer sensor as the drawer
    connector pin chosen with ``set_drawer_mode`` reports them: with pin 2 a
    set sensor bit reads as LEVEL_1, with pin 5 as LEVEL_2.
    """
    NO_ANSWER = 0
    LEVEL_1 = 1
    LEVEL_2 = 2


class CutMode(enum.IntEnum):
    """The cut of ``cut`` (VEK_AcionaGuilhotina)."""
    PARTIAL = 0
    FULL = 1


class DrawerPin(enum.IntEnum):
    """The drawer connector pin of ``set_drawer_mode`` (VEK_ModoGaveta)."""
    PIN_2 = 0
    PIN_5 = 1


class Font(enum.IntEnum):
    """The font argument of ``print_formatted`` (VEK_FormataTX).

    2 selects font A (12 x 24 dots); every other value selects font B (9 x 17).
    """
    B = 1
    A = 2


class HriPosition(enum.IntEnum):
    """Where ``configure_barcodes`` puts the human-readable digits."""
    NONE = 0
    ABOVE = 1
    BELOW = 2
    BOTH = 3


class QrLevel(enum.IntEnum):
    """QR code error correction levels of ``print_qr_code``."""
    L = 0
    M = 1
    Q = 2
    H = 3


class Barcode(enum.Enum):
    """The ten linear barcodes, each the name of its print function."""
    CODABAR = "CODABAR"
    CODE128 = "CODE128"
    CODE128C = "CODE128C"
    CODE39 = "CODE39"
    CODE93 = "CODE93"
    EAN13 = "EAN13"
    EAN8 = "EAN8"
    ITF = "ITF"
    UPCA = "UPCA"
    UPCE = "UPCE"


_INT = ctypes.c_int
_TEXT = ctypes.c_char_p
_BUFFER = ctypes.c_char_p  # a caller-owned buffer the library fills

# Every function of a family, without its prefix: argument types and the
# Python method that calls it. The order is the header's (and the ordinals').
_SIGNATURES = [
    ("ConfiguraTaxaSerial", (_INT,), "set_serial_rate"),
    ("IniciaPorta", (_TEXT,), "open_port"),
    ("FechaPorta", (), "close_port"),
    ("ImprimeTexto", (_TEXT,), "print_text"),
    ("ImprimeTextoTag", (_TEXT,), "print_tagged_text"),
    ("FormataTX", (_TEXT, _INT, _INT, _INT, _INT, _INT), "print_formatted"),
    ("AcionaGuilhotina", (_INT,), "cut"),
    ("ComandoTX", (_TEXT, _INT), "send_raw"),
    ("Le_Status", (), "read_status"),
    ("Le_Status_Gaveta", (), "read_drawer_status"),
    ("LinhasGuilhotina", (_TEXT,), "set_cut_feed_lines"),
    ("ConfigurarGuilhotina", (_INT, _INT), "configure_cutter"),
    ("StatusGuilhotina", (), "cutter_enabled"),
    ("ModoGaveta", (_INT,), "set_drawer_mode"),
    ("ConfiguraCodigoBarras", (_INT, _INT, _INT, _INT, _INT), "configure_barcodes"),
    ("ImprimeCodigoBarrasCODABAR", (_TEXT,), "print_codabar"),
    ("ImprimeCodigoBarrasCODE128", (_TEXT,), "print_code128"),
    ("ImprimeCodigoBarrasCODE128C", (_TEXT,), "print_code128c"),
    ("ImprimeCodigoBarrasCODE39", (_TEXT,), "print_code39"),
    ("ImprimeCodigoBarrasCODE93", (_TEXT,), "print_code93"),
    ("ImprimeCodigoBarrasEAN13", (_TEXT,), "print_ean13"),
    ("ImprimeCodigoBarrasEAN8", (_TEXT,), "print_ean8"),
    ("ImprimeCodigoBarrasITF", (_TEXT,), "print_itf"),
    ("ImprimeCodigoBarrasUPCA", (_TEXT,), "print_upca"),
    ("ImprimeCodigoBarrasUPCE", (_TEXT,), "print_upce"),
    ("ImprimeCodigoBarrasPDF417", (_TEXT,), "print_pdf417"),
    ("ImprimeCodigoBarrasQRCODE", (_INT, _INT, _INT, _INT, _INT, _TEXT), "print_qr_code"),
    ("GerarQRCodeArquivo", (_TEXT, _TEXT), "write_qr_code_bitmap"),
    ("ImprimeBitmap", (_TEXT,), "print_image"),
    ("LeModelo", (_BUFFER,), "read_model"),
    ("LeVersaoFirmware", (_BUFFER,), "read_firmware_version"),
    ("LeDataVersaoFirmware", (_BUFFER,), "read_firmware_date"),
    ("AcionaGaveta", (), "open_drawer"),
    ("ImprimeSAT", (_TEXT, _INT), "print_sat_receipt"),
    ("ImprimeSAT_Cancelamento", (_TEXT, _TEXT, _TEXT), "print_sat_cancellation"),
    ("ImprimeNFCe", (_TEXT, _INT), "print_nfce"),
    ("VersaoLib", (_BUFFER,), "version"),
    ("HabilitarLog", (_INT,), "enable_log"),
    # Added after the 74: each VEK_ function at the next odd ordinal, its
    # ZAL_ twin after it.
    ("DefineOpcao", (_TEXT, _TEXT), "set_option"),
    ("ConfirmaImpressao", (_INT,), "confirm_printing"),
    ("ListaPortas", (_BUFFER, _INT), "list_ports"),
]

# The functions that make, choose and free printers, and the Printer method
# that calls each: a Printer is made with the first and freed by close().
_PRINTER_SIGNATURES = [
    ("CriaImpressora", (), "__init__"),
    ("SelecionaImpressora", (_INT,), "select"),
    ("LiberaImpressora", (_INT,), "close"),
]

#: Exported function name (both families) -> the method that calls it: a
#: Quilvane method, and for the printer functions a Printer one.
FUNCTIONS = {}
for _name, _arguments, _method in _SIGNATURES + _PRINTER_SIGNATURES:
    FUNCTIONS["VEK_" + _name] = _method
    FUNCTIONS["ZAL_" + _name] = _method

# The printer each thread has selected through the objects of this module,
# by loaded library: a thread starts on the default printer, 0. Selecting
# only when the thread's choice must change keeps the calls of a program that
# drives the default printer alone exactly what they were.
_selected = threading.local()


def _selection():
    table = getattr(_selected, "table", None)
    if table is None:
        table = _selected.table = {}
    return table


def find_library():
    """The library to load: $QUILVANE_LIBRARY, else the system's own."""
    path = os.environ.get("QUILVANE_LIBRARY")
    if path:
        return path
    if sys.platform == "win32":
        return "quilvane.dll"
    if sys.platform.startswith("linux"):
        # The runtime package holds the library under its soname only.
        return "libquilvane.so.1"
    return ctypes.util.find_library("quilvane") or "libquilvane.so"


class Quilvane:
    """The exported functions of one family, ``"VEK"`` or ``"ZAL"``.

    ``library`` is a path or a name for the loader; by default
    ``find_library()``. ``encoding`` encodes the ``str`` texts sent to the
    printer and decodes the identification replies.
    """

    def __init__(self, library=None, family="VEK", encoding="cp850"):
        if family not in ("VEK", "ZAL"):
            raise ValueError("family is 'VEK' or 'ZAL', not %r" % (family,))
        self.family = family
        self.encoding = encoding
        path = library if library is not None else find_library()
        # stdcall on 32-bit Windows; one convention elsewhere.
        loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
        self.library = loader(os.fspath(path))
        self._functions = {}
        for name, arguments, _method in _SIGNATURES + _PRINTER_SIGNATURES:
            try:
                function = getattr(self.library, family + "_" + name)
            except AttributeError:
                # An older library: the call says what is missing.
                continue
            function.argtypes = list(arguments)
            function.restype = ctypes.c_int
            self._functions[name] = function

    # -- conversions -----------------------------------------------------

    def _text(self, text):
        if text is None:
            return b""
        if isinstance(text, (bytes, bytearray, memoryview)):
            return bytes(text)
        if isinstance(text, str):
            return text.encode(self.encoding, errors="replace")
        raise TypeError("a text is str or bytes, not %s" % type(text).__name__)

    def _symbol_data(self, data):
        # What a reader decodes from a QR code or a PDF417 symbol: UTF-8.
        if isinstance(data, str):
            return data.encode("utf-8")
        return self._text(data)

    @staticmethod
    def _path(path):
        return os.fsencode(path)

    def _function(self, name):
        function = self._functions.get(name)
        if function is None:
            raise NotImplementedError("%s has no function %s_%s"
                                      % (self.library._name, self.family, name))
        return function

    def _select_on_this_thread(self, number):
        # The calling thread's choice, made only when it changes.
        table = _selection()
        if table.get(self.library._handle, 0) == number:
            return True
        if self._function("SelecionaImpressora")(number) != 1:
            return False
        table[self.library._handle] = number
        return True

    def _call(self, name, *arguments):
        function = self._function(name)
        # Back to the default printer when a Printer left this thread on its own.
        self._select_on_this_thread(0)
        return function(*arguments)

    def _done(self, name, *arguments):
        return self._call(name, *arguments) == 1

    def _query(self, name, size):
        buffer = ctypes.create_string_buffer(size)  # zeroed
        if self._call(name, buffer) != 1:
            return None
        return buffer.value.decode(self.encoding, errors="replace")

    # -- port, identification and text ------------------------------------

    def set_serial_rate(self, baud):
        """VEK_ConfiguraTaxaSerial: the baud rate of the next serial open."""
        return self._done("ConfiguraTaxaSerial", int(baud))

    def open_port(self, port):
        """VEK_IniciaPorta: opens and identifies the printer.

        ``port`` is a serial port ("COM1", "/dev/ttyUSB0"), a USB printer
        ("USB:1"), a printer queue ("RAW:<queue>") or the address of a
        network printer on TCP port 9100; ``list_ports`` names those found.
        """
        return self._done("IniciaPorta", self._text(port))

    def close_port(self):
        """VEK_FechaPorta."""
        return self._done("FechaPorta")

    def print_text(self, text):
        """VEK_ImprimeTexto: the text as it is, no line end added."""
        return self._done("ImprimeTexto", self._text(text))

    def print_tagged_text(self, text):
        """VEK_ImprimeTextoTag: text with tags such as <b>, <ce>, <ean13>, <gui>."""
        return self._done("ImprimeTextoTag", self._text(text))

    def print_formatted(self, text, font=Font.A, underline=False, expanded=False,
                        emphasized=False, reserved=0):
        """VEK_FormataTX: font, underline, width and bold, then the text.

        The formatting stays in force after the text, for print_text and
        everything else printed later. Every call sends all four settings, so
        print_formatted(text) with the defaults (font A, no underline, normal
        width, not bold) prints plain again.
        """
        return self._done("FormataTX", self._text(text), int(font), int(reserved),
                          1 if underline else 0, 1 if expanded else 0, 1 if emphasized else 0)

    def read_model(self):
        """VEK_LeModelo: the printer's model text, or None."""
        return self._query("LeModelo", _IDENTIFICATION_BUFFER)

    def read_firmware_version(self):
        """VEK_LeVersaoFirmware: the firmware version text, or None."""
        return self._query("LeVersaoFirmware", _IDENTIFICATION_BUFFER)

    def read_firmware_date(self):
        """VEK_LeDataVersaoFirmware: the firmware date text, or None."""
        return self._query("LeDataVersaoFirmware", _IDENTIFICATION_BUFFER)

    def version(self):
        """VEK_VersaoLib: the library version, "01.00.00"."""
        return self._query("VersaoLib", _VERSION_BUFFER)

    # -- cutter, drawer and raw bytes --------------------------------------

    def cut(self, mode=CutMode.FULL):
        """VEK_AcionaGuilhotina: the feed lines, then a full or partial cut."""
        return self._done("AcionaGuilhotina", int(mode))

    def set_cut_feed_lines(self, lines):
        """VEK_LinhasGuilhotina: a cut feeds lines + 1 line ends first."""
        return self._done("LinhasGuilhotina", self._text(str(lines) if isinstance(lines, int)
                                                         else lines))

    def configure_cutter(self, enabled, feed_lines):
        """VEK_ConfigurarGuilhotina: switches the cutter and sets the feed lines."""
        return self._done("ConfigurarGuilhotina", 1 if enabled else 0, int(feed_lines))

    def cutter_enabled(self):
        """VEK_StatusGuilhotina: whether cuts are sent."""
        return self._done("StatusGuilhotina")

    def open_drawer(self):
        """VEK_AcionaGaveta: the drawer pulse."""
        return self._done("AcionaGaveta")

    def set_drawer_mode(self, pin):
        """VEK_ModoGaveta: DrawerPin.PIN_2 or DrawerPin.PIN_5."""
        return self._done("ModoGaveta", int(pin))

    def send_raw(self, data):
        """VEK_ComandoTX: the bytes exactly, zero bytes included."""
        data = self._text(data)
        return self._done("ComandoTX", data, len(data))

    # -- status --------------------------------------------------------------

    def read_status(self):
        """VEK_Le_Status: a Status (an int outside the enum is returned as is)."""
        code = self._call("Le_Status")
        try:
            return Status(code)
        except ValueError:
            return code

    def read_drawer_status(self):
        """VEK_Le_Status_Gaveta: a DrawerStatus."""
        code = self._call("Le_Status_Gaveta")
        try:
            return DrawerStatus(code)
        except ValueError:
            return code

    # -- barcodes and symbols -------------------------------------------

    def configure_barcodes(self, height=162, width=0, hri_position=HriPosition.NONE, hri_font=0,
                           left_margin=0):
        """VEK_ConfiguraCodigoBarras; the defaults are the library's at load.

        height 1 to 255 dots, width 0 to 3 (2, 4, 6 or 2 dots), hri_position a
        HriPosition, hri_font 0 (A) or 1 (B), left_margin 0 to 575 dots. False,
        and nothing changed, when a value is out of range.
        """
        return self._done("ConfiguraCodigoBarras", int(height), int(width), int(hri_position),
                          int(hri_font), int(left_margin))

    def print_barcode(self, symbology, data):
        """Prints data as a Barcode, with the function of that symbology."""
        return self._done("ImprimeCodigoBarras" + Barcode(symbology).value, self._text(data))

    def print_codabar(self, data):
        """VEK_ImprimeCodigoBarrasCODABAR: 1 to 255 characters."""
        return self.print_barcode(Barcode.CODABAR, data)

    def print_code128(self, data):
        """VEK_ImprimeCodigoBarrasCODE128: code set B, 2 to 253 characters."""
        return self.print_barcode(Barcode.CODE128, data)

    def print_code128c(self, data):
        """VEK_ImprimeCodigoBarrasCODE128C: code set C, 2 to 253 bytes."""
        return self.print_barcode(Barcode.CODE128C, data)

    def print_code39(self, data):
        """VEK_ImprimeCodigoBarrasCODE39: 1 to 255 characters."""
        return self.print_barcode(Barcode.CODE39, data)

    def print_code93(self, data):
        """VEK_ImprimeCodigoBarrasCODE93: 1 to 255 characters."""
        return self.print_barcode(Barcode.CODE93, data)

    def print_ean13(self, data):
        """VEK_ImprimeCodigoBarrasEAN13: 12 or 13 digits."""
        return self.print_barcode(Barcode.EAN13, data)

    def print_ean8(self, data):
        """VEK_ImprimeCodigoBarrasEAN8: 7 or 8 digits."""
        return self.print_barcode(Barcode.EAN8, data)

    def print_itf(self, data):
        """VEK_ImprimeCodigoBarrasITF: interleaved 2 of 5, 1 to 255 digits."""
        return self.print_barcode(Barcode.ITF, data)

    def print_upca(self, data):
        """VEK_ImprimeCodigoBarrasUPCA: 11 or 12 digits."""
        return self.print_barcode(Barcode.UPCA, data)

    def print_upce(self, data):
        """VEK_ImprimeCodigoBarrasUPCE."""
        return self.print_barcode(Barcode.UPCE, data)

    def print_pdf417(self, data):
        """VEK_ImprimeCodigoBarrasPDF417: up to 65532 bytes (a str as UTF-8), encoded by the printer."""
        return self._done("ImprimeCodigoBarrasPDF417", self._symbol_data(data))

    def print_qr_code(self, data, level=QrLevel.M, module_size=4):
        """VEK_ImprimeCodigoBarrasQRCODE: up to 65532 bytes (a str as UTF-8), encoded by the printer.

        level a QrLevel, module_size the dots per module (1 to 16 on most
        printers).
        """
        return self._done("ImprimeCodigoBarrasQRCODE", int(level), int(module_size), 0, 0, 0,
                          self._symbol_data(data))

    # -- images --------------------------------------------------------------

    def print_image(self, path):
        """VEK_ImprimeBitmap: an image file (PNG, JPEG, BMP, ...) as raster graphics."""
        return self._done("ImprimeBitmap", self._path(path))

    def write_qr_code_bitmap(self, path, text):
        """VEK_GerarQRCodeArquivo: the text (a str as UTF-8) as a QR code in a 24-bit BMP file."""
        return self._done("GerarQRCodeArquivo", self._path(path), self._symbol_data(text))

    # -- CF-e SAT receipt ----------------------------------------------------

    def print_sat_receipt(self, xml_path, summary=False):
        """VEK_ImprimeSAT: the receipt extract of a CF-e SAT sale XML file.

        summary=True prints the summary receipt, without items and payments.
        """
        return self._done("ImprimeSAT", self._path(xml_path), ord("S" if summary else "F"))

    def print_sat_cancellation(self, xml_path, note="", test_document=False):
        """VEK_ImprimeSAT_Cancelamento: the receipt extract of a cancellation.

        note is only written to the call log; test_document marks the
        receipt as a test document.
        """
        return self._done("ImprimeSAT_Cancelamento", self._path(xml_path), self._text(note),
                          b"N" if test_document else b"")

    # -- DANFE NFC-e ---------------------------------------------------------

    def print_nfce(self, xml_path, summary=False):
        """VEK_ImprimeNFCe: the DANFE NFC-e of an NFC-e XML file.

        The file is an authorised nfeProc, or an NFe alone issued in
        contingency; summary=True prints the summary DANFE, without the item
        detail. False for a file that is not an NFC-e (model 65).
        """
        return self._done("ImprimeNFCe", self._path(xml_path), ord("S" if summary else "F"))

    # -- proof of printing ---------------------------------------------------

    def confirm_printing(self, timeout_ms=0):
        """VEK_ConfirmaImpressao: True when the printer confirms that it has
        printed everything sent to it and is ready (paper present, cover
        closed, no error).

        False when it reports a fault, gives no confirmation within
        timeout_ms (0 or less: the library's 10 s), or cannot answer through
        this port (a printer queue, a write-only device); ``read_status``
        then tells the printer's state.
        """
        return self._done("ConfirmaImpressao", int(timeout_ms))

    # -- call log ------------------------------------------------------------

    def enable_log(self, enabled=True):
        """VEK_HabilitarLog: the call log in quilvane_DD_MM_YYYY.log, current directory."""
        return self._done("HabilitarLog", 1 if enabled else 0)

    # -- the ports -------------------------------------------------------------

    def list_ports(self):
        """VEK_ListaPortas: the ports this machine offers, as a list of str.

        Each name opens with ``open_port`` as it is: USB printers ("USB:1" on
        Windows, "/dev/usb/lp0" on Linux), serial ports, parallel ports, then
        the printer queues ("RAW:<queue>"). The names are decoded with the
        object's ``encoding``, as ``open_port`` encodes them again. Needs no
        open port.
        """
        size = 4096
        while True:
            buffer = ctypes.create_string_buffer(size)
            if self._call("ListaPortas", buffer, size) == 1:
                text = buffer.value.decode(self.encoding, errors="replace")
                return [name for name in text.split("\n") if name]
            if size >= 16 << 20:
                return []
            size *= 4

    # -- options ---------------------------------------------------------------

    def set_option(self, name, value):
        """VEK_DefineOpcao: sets an option of docs/options.md by name.

        value may be a str, bytes or an int ("TempoConexao", 5000). False when
        the option does not exist or refuses the value; then nothing changed.
        """
        if isinstance(value, int) and not isinstance(value, bool):
            value = str(value)
        return self._done("DefineOpcao", self._text(name), self._text(value))

    def use_text_encoding(self, code_page=None):
        """Lets the library convert the texts to the printer's code page.

        The binding encodes ``str`` texts in UTF-8 from now on and sets the
        option CodificacaoTexto to "utf-8"; ``code_page`` (850, 860, 858, 437,
        1252) also sets PaginaCodigo, which the next open selects on the
        printer. False when the library refused an option.
        """
        if not self.set_option("CodificacaoTexto", "utf-8"):
            return False
        self.encoding = "utf-8"
        return code_page is None or self.set_option("PaginaCodigo", code_page)

    def set_reply_wait(self, short=True):
        """EsperaResposta: replies read as soon as they are complete
        (``short``), or after the fixed waits."""
        return self.set_option("EsperaResposta", "curta" if short else "fixa")

    def set_diagnostics(self, where):
        """Diagnosticos: "saida" (standard output), "log" or "nenhum"."""
        return self.set_option("Diagnosticos", where)


class Printer(Quilvane):
    """A printer of its own, with every method of ``Quilvane``.

    Made with VEK_CriaImpressora (ZAL_CriaImpressora for ``family="ZAL"``):
    its port closed, its settings the library's defaults and its options
    those of the default printer at this moment. ``number`` is the library's
    number for it (1 or more). ``close()``, or the end of a ``with`` block,
    closes its port and frees it.

    Each method selects this printer on the calling thread and makes its call
    while holding the object's lock, so the object may be shared by threads:
    their calls run one after the other, and ``close()`` waits for a call in
    progress; ``with printer.lock:`` keeps a job of several calls together.
    RuntimeError when the library can make no printer; the methods raise
    ValueError once the printer is closed.
    """

    def __init__(self, library=None, family="VEK", encoding="cp850"):
        self.number = None
        self._lock = threading.RLock()
        super().__init__(library, family, encoding)
        number = self._function("CriaImpressora")()
        if number <= 0:
            raise RuntimeError("%s could not make a printer" % (self.library._name,))
        self.number = number

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
        return False

    def __del__(self):
        # A printer dropped without close() is freed with the object.
        try:
            self.close()
        except Exception:  # the interpreter shutting down, the library gone
            pass

    def __repr__(self):
        state = "closed" if self.number is None else "number %d" % self.number
        return "<quilvane.Printer %s, %s>" % (self.family, state)

    @property
    def closed(self):
        """Whether close() freed the printer."""
        return self.number is None

    @property
    def lock(self):
        """The object's lock (reentrant), which each call holds: held around
        several calls (``with printer.lock:``), it keeps them together, so
        that a job of several calls from one thread is not mixed with the
        calls other threads make on this object meanwhile."""
        return self._lock

    def _call(self, name, *arguments):
        function = self._function(name)
        # Held from the selection to the end of the call: close() on another
        # thread cannot free the printer in between, which would send the
        # call to the default printer.
        with self._lock:
            if self.number is None:
                raise ValueError("the printer is closed")
            if not self._select_on_this_thread(self.number):
                raise RuntimeError("the library knows no printer %d" % self.number)
            return function(*arguments)

    def select(self):
        """VEK_SelecionaImpressora: makes this printer the calling thread's
        current one for code that calls the library's functions itself (a C
        extension, another binding). The methods of the object need no
        select(). False when the library knows the printer no longer."""
        with self._lock:
            if self.number is None:
                raise ValueError("the printer is closed")
            if self._function("SelecionaImpressora")(self.number) != 1:
                return False
            _selection()[self.library._handle] = self.number
            return True

    def close(self):
        """VEK_LiberaImpressora: closes the printer's port and frees it.

        A call in progress on another thread ends first. True when this call
        freed it; False when it was closed already.
        """
        lock = getattr(self, "_lock", None)
        if lock is None:  # __init__ did not get that far
            return False
        with lock:
            number, self.number = self.number, None
            if number is None:
                return False
            freed = self._function("LiberaImpressora")(number) == 1
            # The library moves the threads that had it selected back to the
            # default printer; this thread's record follows.
            table = _selection()
            if table.get(self.library._handle) == number:
                table[self.library._handle] = 0
            return freed
