"""The Python bindings against libquilvane.so and the virtual printer.

Environment: QUILVANE_LIBRARY (the shared library), QUILVANE_VPRINTER (the
quilvane-vprinter program), QUILVANE_HEADER (include/quilvane.h); the
bindings' folder on PYTHONPATH.
"""

import os
import queue
import re
import subprocess
import tempfile
import threading
import unittest

import quilvane

LIBRARY = os.environ["QUILVANE_LIBRARY"]
VPRINTER = os.environ["QUILVANE_VPRINTER"]
HEADER = os.environ["QUILVANE_HEADER"]


class VirtualPrinter:
    """quilvane-vprinter serving ADDRESS:9100, its receipts in a scratch folder."""

    def __init__(self, address, *options):
        self.address = address
        self.folder = tempfile.TemporaryDirectory(prefix="quilvane-python-")
        self.process = subprocess.Popen(
            [VPRINTER, "tcp", "--address", address + ":9100", "-o", self.folder.name, *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self.next_line()
        if not ready.startswith("ready "):
            self.stop()
            raise RuntimeError("the virtual printer did not start on %s: %s" % (address, ready))
        self.receipts = 0

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put("")  # the end

    def next_line(self, timeout=20):
        return self.lines.get(timeout=timeout)

    def next_receipt(self):
        """The text rendering of the next receipt, once it was cut."""
        self.receipts += 1
        while True:
            line = self.next_line()
            if line.startswith("receipt %d " % self.receipts):
                break
            if line == "":
                raise RuntimeError("the virtual printer ended")
        name = os.path.join(self.folder.name, "receipt-%04d.txt" % self.receipts)
        with open(name, encoding="utf-8") as text:
            return text.read()

    def change(self, line):
        """A state change such as "paper-end on" on the printer's standard input."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        self.process.stdout.close()
        self.process.stdin.close()
        self.folder.cleanup()


def wait_for(read, expected, tries=20):
    """Reads until the value is the expected one: state changes reach the
    printer on its own thread."""
    value = read()
    for _ in range(tries):
        if value == expected:
            break
        value = read()
    return value


class BindingTest(unittest.TestCase):
    printer = None

    @classmethod
    def setUpClass(cls):
        cls.printer = VirtualPrinter("127.0.4.10")
        cls.vek = quilvane.Quilvane(LIBRARY)

    @classmethod
    def tearDownClass(cls):
        cls.printer.stop()

    def setUp(self):
        self.assertTrue(self.vek.open_port(self.printer.address))

    def tearDown(self):
        self.vek.close_port()

    def test_every_exported_function_has_a_method(self):
        with open(HEADER) as header:
            exports = re.findall(r"QUILVANE_CALL ((?:VEK|ZAL)_\w+)\(", header.read())
        self.assertEqual(len(exports), 74)
        self.assertEqual(sorted(exports), sorted(quilvane.FUNCTIONS))
        for name in exports:
            self.assertTrue(callable(getattr(quilvane.Quilvane, quilvane.FUNCTIONS[name])), name)

    def test_prints_a_receipt_of_str_and_bytes(self):
        vek = self.vek
        self.assertTrue(vek.print_text("Olá, açúcar\n"))   # code page 850
        self.assertTrue(vek.print_text(b"bytes as they are\n"))
        self.assertTrue(vek.print_formatted("bold line\n", emphasized=True))
        self.assertTrue(vek.print_formatted("plain again\n"))
        self.assertTrue(vek.print_tagged_text("<ce><b>Centred</b></ce><I>"))
        self.assertTrue(vek.configure_barcodes(height=80, hri_position=quilvane.HriPosition.BELOW))
        self.assertTrue(vek.print_ean13("789012345678"))
        self.assertTrue(vek.print_barcode(quilvane.Barcode.CODE128, "QV-128"))
        self.assertTrue(vek.print_qr_code("https://example.com/qv", level=quilvane.QrLevel.M))
        self.assertTrue(vek.send_raw(b"\x1b\x61\x02raw right\n\x1b\x61\x00"))
        self.assertTrue(vek.cut())
        receipt = self.printer.next_receipt()
        for expected in ["Olá, açúcar", "bytes as they are", "bold line", "plain again", "Centred",
                         "[EAN13 7890123456784]", "[CODE128 QV-128]", "[QR https://example.com/qv]",
                         "raw right"]:
            self.assertIn(expected, receipt)

    def test_reads_status_as_enums(self):
        vek = self.vek
        self.assertEqual(vek.read_status(), quilvane.Status.READY)
        self.printer.change("paper-end on")
        self.assertEqual(wait_for(vek.read_status, quilvane.Status.PAPER_END),
                         quilvane.Status.PAPER_END)
        self.printer.change("paper-end off")
        self.printer.change("cover-open on")
        self.assertEqual(wait_for(vek.read_status, quilvane.Status.COVER_OPEN),
                         quilvane.Status.COVER_OPEN)
        self.printer.change("cover-open off")
        self.assertEqual(wait_for(vek.read_status, quilvane.Status.READY), quilvane.Status.READY)
        self.assertIsInstance(vek.read_status(), quilvane.Status)

        self.assertEqual(vek.read_drawer_status(), quilvane.DrawerStatus.LEVEL_1)
        self.assertTrue(vek.set_drawer_mode(quilvane.DrawerPin.PIN_5))
        self.assertEqual(vek.read_drawer_status(), quilvane.DrawerStatus.LEVEL_2)
        self.assertTrue(vek.set_drawer_mode(quilvane.DrawerPin.PIN_2))

    def test_identification_as_str(self):
        self.assertEqual(self.vek.read_model(), "_VPRINTER-80")
        self.assertEqual(self.vek.read_firmware_version(), "1.0AQ")
        self.assertEqual(self.vek.version(), "01.00.00")
        self.assertTrue(self.vek.cutter_enabled())

    def test_results_are_false_when_refused(self):
        self.assertFalse(self.vek.configure_barcodes(height=0))
        self.assertFalse(self.vek.print_ean13("123"))
        self.vek.close_port()
        self.assertFalse(self.vek.print_text("nothing"))
        self.assertEqual(self.vek.read_status(), quilvane.Status.NO_STATUS)
        self.assertIsNone(self.vek.read_model())
        self.assertFalse(quilvane.Quilvane(LIBRARY).open_port("127.0.4.250"))

    def test_cutter_and_drawer_settings(self):
        vek = self.vek
        self.assertTrue(vek.configure_cutter(False, 3))
        self.assertFalse(vek.cutter_enabled())
        self.assertTrue(vek.cut())            # nothing sent while the cutter is off
        self.assertTrue(vek.configure_cutter(True, 3))
        self.assertTrue(vek.set_cut_feed_lines(1))
        self.assertTrue(vek.print_text("after the settings\n"))
        self.assertTrue(vek.open_drawer())
        self.assertTrue(vek.cut(quilvane.CutMode.PARTIAL))
        self.assertTrue(vek.set_cut_feed_lines("3"))
        self.assertIn("after the settings", self.printer.next_receipt())

    def test_image_and_qr_code_files(self):
        with tempfile.TemporaryDirectory() as folder:
            bitmap = os.path.join(folder, "qr código.bmp")
            self.assertTrue(self.vek.write_qr_code_bitmap(bitmap, "Quilvane"))
            with open(bitmap, "rb") as file:
                self.assertEqual(file.read(2), b"BM")
            self.assertTrue(self.vek.print_image(bitmap))
            self.assertFalse(self.vek.print_image(os.path.join(folder, "missing.png")))
        self.assertTrue(self.vek.cut())
        self.printer.next_receipt()

    def test_call_log_in_the_current_directory(self):
        here = os.getcwd()
        with tempfile.TemporaryDirectory() as folder:
            os.chdir(folder)
            try:
                self.assertTrue(self.vek.enable_log())
                self.vek.print_text("logged\n")
                self.assertTrue(self.vek.enable_log(False))
            finally:
                os.chdir(here)
            logs = [name for name in os.listdir(folder) if name.startswith("quilvane_")]
            self.assertEqual(len(logs), 1)
            with open(os.path.join(folder, logs[0]), "rb") as log:
                records = log.read()
        self.assertIn(b"Funcao: ZAL_ImprimeTexto, Parametro(s) logged\r\n\r", records)
        self.assertIn(b"Funcao: ZAL_ImprimeTexto, Retorno: 1\r\n\r", records)

    def test_text_types(self):
        with self.assertRaises(TypeError):
            self.vek.print_text(12)
        self.assertTrue(self.vek.print_text(bytearray(b"bytearray\n")))
        self.assertTrue(self.vek.print_text("\u20ac not in code page 850\n"))  # sent as "?"
        self.assertTrue(self.vek.cut())
        receipt = self.printer.next_receipt()
        self.assertIn("bytearray", receipt)
        self.assertIn("? not in code page 850", receipt)


class ZalFamilyTest(unittest.TestCase):
    def test_zal_family_reads_the_wide_model_by_its_name(self):
        printer = VirtualPrinter("127.0.4.11", "--wide")
        try:
            zal = quilvane.Quilvane(LIBRARY, family="ZAL")
            self.assertTrue(zal.open_port(printer.address))
            self.assertEqual(zal.read_model(), "Halvo-90")
            self.assertEqual(quilvane.Quilvane(LIBRARY).read_model(), "_GP-80300")
            self.assertTrue(zal.print_text("ZAL family\n"))
            self.assertTrue(zal.cut())
            self.assertIn("ZAL family", printer.next_receipt())
            zal.close_port()
        finally:
            printer.stop()

    def test_unknown_family(self):
        with self.assertRaises(ValueError):
            quilvane.Quilvane(LIBRARY, family="ABC")


if __name__ == "__main__":
    unittest.main()
