# SPDX-License-Identifier: LGPL-2.1-or-later
"""The Python bindings against libquilvane.so and the virtual printer.

Environment: QUILVANE_LIBRARY (the shared library), QUILVANE_VPRINTER (the
quilvane-vprinter program), QUILVANE_HEADER (include/quilvane.h),
QUILVANE_BINDINGS_PAGE (docs/bindings.md); the bindings' folder on
PYTHONPATH.
"""

import json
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
BINDINGS_PAGE = os.environ["QUILVANE_BINDINGS_PAGE"]


# A CF-e SAT sale and its cancellation, as small as the receipt reads them.
SALE = """<?xml version="1.0" encoding="UTF-8"?>
<CFe><infCFe Id="CFe35240112345678000195590000123450001234567890" versao="0.08">
<ide><nserieSAT>900004019</nserieSAT><nCFe>000123</nCFe><dEmi>20240105</dEmi>
<hEmi>093007</hEmi><tpAmb>1</tpAmb><assinaturaQRCODE>UXVpbHZhbmU=</assinaturaQRCODE></ide>
<emit><CNPJ>12345678000195</CNPJ><xNome>QUILVANE TESTES LTDA</xNome>
<xFant>PADARIA QUILVANE</xFant><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>42</nro>
<xBairro>CENTRO</xBairro><xMun>CAMPINAS</xMun></enderEmit><IE>111222333444</IE><IM>556677</IM>
</emit>
<dest><CPF>12345678909</CPF></dest>
<det nItem="1"><prod><cProd>7891234567890</cProd><xProd>Pão de queijo</xProd>
<qCom>2.0000</qCom><uCom>UN</uCom><vUnCom>5.50</vUnCom><vProd>11.00</vProd></prod></det>
<total><ICMSTot><vProd>11.00</vProd></ICMSTot><vCFe>11.00</vCFe></total>
<pgto><MP><cMP>01</cMP><vMP>20.00</vMP></MP><vTroco>9.00</vTroco></pgto>
<infAdic><infCpl>Volte sempre</infCpl></infAdic>
</infCFe></CFe>
"""

CANCELLATION = """<?xml version="1.0" encoding="UTF-8"?>
<CFeCanc><infCFe Id="CFe35240112345678000195590000123460001234567891"
 chCanc="CFe35240112345678000195590000123450001234567890" versao="0.08">
<dEmi>20240105</dEmi><hEmi>093007</hEmi>
<ide><nserieSAT>900004019</nserieSAT><nCFe>000124</nCFe><dEmi>20240105</dEmi>
<hEmi>094500</hEmi><assinaturaQRCODE>Q2FuY2VsYWRh</assinaturaQRCODE></ide>
<emit><CNPJ>12345678000195</CNPJ><xNome>QUILVANE TESTES LTDA</xNome>
<xFant>PADARIA QUILVANE</xFant></emit>
<dest><CPF>12345678909</CPF></dest>
<total><vCFe>11.00</vCFe></total>
</infCFe></CFeCanc>
"""

# An NFC-e issued in contingency, before its authorisation: the NFe alone.
NFCE = """<?xml version="1.0" encoding="UTF-8"?>
<NFe xmlns="http://www.portalfiscal.inf.br/nfe">
<infNFe versao="4.00" Id="NFe35240112345678000195650010000000771000000776">
<ide><mod>65</mod><serie>1</serie><nNF>77</nNF><dhEmi>2024-01-05T09:30:07-03:00</dhEmi>
<tpEmis>9</tpEmis><tpAmb>1</tpAmb></ide>
<emit><CNPJ>12345678000195</CNPJ><xNome>QUILVANE TESTES LTDA</xNome>
<xFant>PADARIA QUILVANE</xFant><IE>111222333444</IE></emit>
<det nItem="1"><prod><cProd>7891234567890</cProd><xProd>Pão de queijo</xProd>
<qCom>2.0000</qCom><uCom>UN</uCom><vUnCom>5.50</vUnCom><vProd>11.00</vProd></prod></det>
<total><ICMSTot><vProd>11.00</vProd><vNF>11.00</vNF></ICMSTot></total>
<pag><detPag><tPag>17</tPag><vPag>11.00</vPag></detPag></pag>
</infNFe>
<infNFeSupl><qrCode><![CDATA[https://www.nfce.fazenda.sp.gov.br/qrcode?p=35240112345678000195650010000000771000000776|2|1|5|11.00|6162|1|0FAE622C]]></qrCode>
<urlChave>https://www.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl>
</NFe>
"""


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

    def events(self):
        """The events of the receipt that next_receipt read last."""
        name = os.path.join(self.folder.name, "receipt-%04d.jsonl" % self.receipts)
        with open(name, encoding="utf-8") as events:
            return [json.loads(line) for line in events]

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
        self.assertEqual(len(exports), 88)
        self.assertEqual(sorted(exports), sorted(quilvane.FUNCTIONS))
        for name in exports:
            # Printer has every Quilvane method and the printer functions' own.
            self.assertTrue(callable(getattr(quilvane.Printer, quilvane.FUNCTIONS[name])), name)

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
        for expected in ["Olá, açúcar", "bytes as they are", "bold line", "plain again",
                         "Centred",
                         "[EAN13 7890123456784]", "[CODE128 QV-128]", "[QR https://example.com/qv]",
                         "raw right"]:
            self.assertIn(expected, receipt)

    def test_symbol_data_is_utf8_and_bytes_pass_unchanged(self):
        # Phones decode QR codes and PDF417 symbols as UTF-8; text for
        # printing stays in code page 850.
        vek = self.vek
        cases = [
            (vek.print_qr_code, "Olá mundo", "[QR Olá mundo]"),
            (vek.print_qr_code, "Olá mundo".encode("utf-8"), "[QR Olá mundo]"),
            (vek.print_pdf417, "Pão de açúcar", "[PDF417 Pão de açúcar]"),
        ]
        for call, data, _ in cases:
            self.assertTrue(call(data), data)
        self.assertTrue(vek.print_text("Olá texto\n"))
        self.assertTrue(vek.cut())
        receipt = self.printer.next_receipt()
        for call, data, expected in cases:
            self.assertIn(expected, receipt, data)
        self.assertIn("Olá texto", receipt)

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

    def test_confirm_printing(self):
        vek = self.vek
        self.assertTrue(vek.print_text("confirmado\n"))
        self.assertTrue(vek.confirm_printing(5000))
        self.printer.change("paper-end on")
        self.assertEqual(wait_for(vek.read_status, quilvane.Status.PAPER_END),
                         quilvane.Status.PAPER_END)
        self.assertTrue(vek.print_text("sem papel\n"))
        self.assertFalse(vek.confirm_printing(5000))
        self.printer.change("paper-end off")
        self.assertEqual(wait_for(vek.read_status, quilvane.Status.READY), quilvane.Status.READY)
        self.assertTrue(vek.confirm_printing(5000))
        vek.close_port()
        self.assertFalse(vek.confirm_printing(1000))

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

    def test_options_by_name(self):
        vek = self.vek
        self.assertTrue(vek.set_option("TempoConexao", 2500))
        self.assertTrue(vek.set_option(b"TempoConexao", "0"))
        self.assertFalse(vek.set_option("TempoConexao", "-1"))
        self.assertFalse(vek.set_option("NoSuchOption", "1"))

    def test_port_list_as_names(self):
        # The queues of no server: the list holds this machine's devices
        # only, whatever they are.
        os.environ["CUPS_SERVER"] = os.path.join(tempfile.gettempdir(), "quilvane-no-cups.sock")
        try:
            ports = self.vek.list_ports()
            self.assertIsInstance(ports, list)
            for name in ports:
                self.assertIsInstance(name, str)
                self.assertTrue(name)
                self.assertNotIn("\n", name)
                self.assertFalse(name.startswith("RAW:"), name)
            self.assertEqual(quilvane.Quilvane(LIBRARY, family="ZAL").list_ports(), ports)
        finally:
            del os.environ["CUPS_SERVER"]
        # The open port is left as it was.
        self.assertEqual(self.vek.read_status(), quilvane.Status.READY)

    def test_the_library_converts_utf8_text_to_code_page_860(self):
        vek = quilvane.Quilvane(LIBRARY)
        try:
            self.assertTrue(vek.use_text_encoding(code_page=860))
            self.assertTrue(vek.set_reply_wait(short=True))
            self.assertTrue(vek.set_diagnostics("nenhum"))
            self.assertFalse(vek.set_diagnostics("somewhere"))
            self.assertTrue(vek.open_port(self.printer.address))
            self.assertEqual(vek.read_status(), quilvane.Status.READY)
            self.assertTrue(vek.print_text("Pão e CAFÉ ÃO\n"))
            self.assertTrue(vek.cut())
            self.assertIn("Pão e CAFÉ ÃO", self.printer.next_receipt())
        finally:
            # The options are the process's: back to the others' settings.
            vek.set_option("CodificacaoTexto", "")
            vek.set_option("PaginaCodigo", 850)
            vek.set_reply_wait(short=False)
            vek.set_diagnostics("saida")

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

    def test_sat_sale_and_cancellation(self):
        with tempfile.TemporaryDirectory() as folder:
            sale = os.path.join(folder, "venda.xml")
            cancellation = os.path.join(folder, "cancelamento.xml")
            with open(sale, "w", encoding="utf-8") as xml:
                xml.write(SALE)
            with open(cancellation, "w", encoding="utf-8") as xml:
                xml.write(CANCELLATION)
            # The receipt's command file and QR code image go to $TEMP.
            temp = os.environ.get("TEMP")
            os.environ["TEMP"] = folder
            try:
                self.assertTrue(self.vek.print_sat_receipt(sale))
                receipt = self.printer.next_receipt()
                self.assertTrue(self.vek.print_sat_receipt(sale, summary=True))
                summary = self.printer.next_receipt()
                self.assertTrue(self.vek.print_sat_cancellation(cancellation, "a pedido",
                                                                test_document=True))
                cancelled = self.printer.next_receipt()
                self.assertFalse(self.vek.print_sat_receipt(os.path.join(folder, "none.xml")))
            finally:
                if temp is None:
                    del os.environ["TEMP"]
                else:
                    os.environ["TEMP"] = temp
            self.assertTrue(os.path.exists(os.path.join(folder, "impressao_danfe_sat.bin")))
        for expected in ["PADARIA QUILVANE", "Extrato No. 000123", "CUPOM FISCAL ELETRONICO - SAT",
                         "CPF/CNPJ do Consumidor: 123.456.789-09",
                         "001 7891234567890 Pão de queijo",
                         "Dinheiro", "Volte sempre", "SAT No. 900.004.019",
                         "05/01/2024 - 09:30:07",
                         "3524 0112 3456 7800 0195 5900 0012 3450 0012 3456 7890",
                         "[CODE128 3524011234567800019559]"]:
            self.assertIn(expected, receipt)
        self.assertIn("TOTAL R$", summary)
        self.assertNotIn("Pão de queijo", summary)
        for expected in ["CANCELAMENTO", "= Teste =", "DADOS DO CUPOM FISCAL ELETRONICO CANCELADO",
                         "3524 0112 3456 7800 0195 5900 0012 3460 0012 3456 7891"]:
            self.assertIn(expected, cancelled)

    def test_nfce_full_and_summary(self):
        with tempfile.TemporaryDirectory() as folder:
            nfce = os.path.join(folder, "nfce.xml")
            with open(nfce, "w", encoding="utf-8") as xml:
                xml.write(NFCE)
            self.assertTrue(self.vek.print_nfce(nfce))
            receipt = self.printer.next_receipt()
            self.assertTrue(self.vek.print_nfce(nfce, summary=True))
            summary = self.printer.next_receipt()
            self.assertFalse(self.vek.print_nfce(os.path.join(folder, "none.xml")))
        for expected in ["PADARIA QUILVANE", "7891234567890 Pão de queijo",
                         "Pagamento Instantâneo (PIX)", "EMITIDA EM CONTINGÊNCIA",
                         "CONSUMIDOR NÃO IDENTIFICADO", "NFC-e nº 77 Série 1 05/01/2024 09:30:07",
                         "[image "]:
            self.assertIn(expected, receipt)
        self.assertIn("Valor a Pagar R$", summary)
        self.assertNotIn("Pão de queijo", summary)

    def test_text_types(self):
        with self.assertRaises(TypeError):
            self.vek.print_text(12)
        self.assertTrue(self.vek.print_text(bytearray(b"bytearray\n")))
        self.assertTrue(self.vek.print_text("\u20ac not in code page 850\n"))  # sent as "?"
        self.assertTrue(self.vek.cut())
        receipt = self.printer.next_receipt()
        self.assertIn("bytearray", receipt)
        self.assertIn("? not in code page 850", receipt)

    def test_the_bindings_page_example_prints_plain_after_its_bold_heading(self):
        # The page's example, run as it stands against this printer: the
        # formatting stays in force, so a bold heading must be ended before
        # the item lines.
        with open(BINDINGS_PAGE, encoding="utf-8") as page:
            text = page.read()
        section = text[text.index("## Python"):]
        example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
        self.assertIn('"192.168.0.50"', example)
        self.vek.close_port()  # the example opens its own
        exec(example.replace('"192.168.0.50"', repr(self.printer.address)), {})
        self.printer.next_receipt()
        bold, printed = False, []
        for event in self.printer.events():
            if event.get("name") == "ESC E":  # ESC E n: bold when bit 0 of n is set
                bold = int(event["bytes"].split()[-1], 16) & 1 == 1
            elif event["type"] == "text":
                printed.append((event["text"], bold))
        self.assertEqual([(text.split()[0], bold) for text, bold in printed],
                         [("PADARIA", True), ("Café", False), ("Pão", False)])


class PrinterTest(unittest.TestCase):
    """Printer objects, each its own printer on a virtual printer of its own."""

    @classmethod
    def setUpClass(cls):
        cls.printers = []
        for address in ("127.0.23.1", "127.0.23.2", "127.0.23.3"):
            cls.printers.append(VirtualPrinter(address))

    @classmethod
    def tearDownClass(cls):
        for printer in cls.printers:
            printer.stop()

    def run_threads(self, *work):
        """Runs each function on a thread of its own; fails with the first
        error any of them raised."""
        errors = []

        def run(function):
            try:
                function()
            except BaseException as error:  # reported on the test's thread
                errors.append(error)

        threads = [threading.Thread(target=run, args=(function,)) for function in work]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=120)
            self.assertFalse(thread.is_alive(), "a printing thread did not end")
        if errors:
            raise errors[0]

    def test_two_threads_print_to_their_own_printers(self):
        jobs = 25

        def print_jobs(name, vprinter):
            with quilvane.Printer(LIBRARY) as printer:
                self.assertTrue(printer.open_port(vprinter.address))
                for job in range(jobs):
                    self.assertTrue(printer.print_text("%s job %02d\n" % (name, job)))
                    self.assertTrue(printer.print_ean13("789012345678"))
                    self.assertTrue(printer.cut())

        kitchen, bar = self.printers[0], self.printers[1]
        self.run_threads(lambda: print_jobs("kitchen", kitchen), lambda: print_jobs("bar", bar))
        for name, other, vprinter in (("kitchen", "bar", kitchen), ("bar", "kitchen", bar)):
            for job in range(jobs):
                receipt = vprinter.next_receipt()
                self.assertIn("%s job %02d" % (name, job), receipt)
                self.assertIn("[EAN13 7890123456784]", receipt)
                self.assertNotIn(other, receipt)

    def test_one_printer_shared_by_two_threads_gets_whole_calls(self):
        lines = 60
        vprinter = self.printers[2]
        with quilvane.Printer(LIBRARY) as printer:
            self.assertTrue(printer.open_port(vprinter.address))
            self.run_threads(*[
                lambda letter=letter: [
                    self.assertTrue(printer.print_text("%s%02d %s\n" % (letter, line, letter * 30)))
                    for line in range(lines)]
                for letter in "AB"])
            self.assertTrue(printer.cut())
        printed = [line.strip() for line in vprinter.next_receipt().splitlines() if line.strip()]
        for letter in "AB":
            own = [line for line in printed if line.startswith(letter)]
            self.assertEqual(own, ["%s%02d %s" % (letter, line, letter * 30)
                                   for line in range(lines)])
        self.assertEqual(len(printed), 2 * lines, printed)

    def test_a_thread_alternates_a_printer_and_the_default_printer(self):
        # Each call goes to its object's printer, whatever the thread used last.
        kitchen, till = self.printers[0], self.printers[1]
        default = quilvane.Quilvane(LIBRARY)
        with quilvane.Printer(LIBRARY) as printer:
            self.assertTrue(printer.open_port(kitchen.address))
            self.assertTrue(default.open_port(till.address))
            try:
                self.assertTrue(printer.configure_cutter(True, 2))
                self.assertTrue(default.configure_cutter(False, 3))  # the default printer's own
                self.assertTrue(printer.cutter_enabled())
                self.assertFalse(default.cutter_enabled())
                self.assertTrue(default.configure_cutter(True, 3))
                for line in range(3):
                    self.assertTrue(printer.print_text("kitchen %d\n" % line))
                    self.assertTrue(default.print_text("till %d\n" % line))
                self.assertTrue(printer.cut())
                self.assertTrue(default.cut())
            finally:
                default.close_port()
        kitchen_receipt, till_receipt = kitchen.next_receipt(), till.next_receipt()
        for line in range(3):
            self.assertIn("kitchen %d" % line, kitchen_receipt)
            self.assertIn("till %d" % line, till_receipt)
        self.assertNotIn("till", kitchen_receipt)
        self.assertNotIn("kitchen", till_receipt)

    def test_the_printers_page_example_prints_to_kitchen_bar_and_till(self):
        with open(os.path.join(os.path.dirname(BINDINGS_PAGE), "printers.md"),
                  encoding="utf-8") as page:
            text = page.read()
        section = text[text.index("## Example: a kitchen and a bar in Python"):]
        example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
        kitchen, bar, till = self.printers
        for address, vprinter in (("192.168.0.51", kitchen), ("192.168.0.52", bar),
                                  ("192.168.0.50", till)):
            self.assertIn('"%s"' % address, example)
            example = example.replace('"%s"' % address, repr(vprinter.address))
        exec(example, {})
        for vprinter, expected in ((kitchen, "2x Pastel de queijo"), (bar, "2x Caipirinha"),
                                   (till, "R$ 31,50")):
            receipt = vprinter.next_receipt()
            self.assertIn(expected, receipt)
            self.assertEqual(receipt.count("MESA 12"), 0 if vprinter is till else 1)

    def test_close_frees_the_printer_once(self):
        raw = quilvane.Quilvane(LIBRARY).library
        with quilvane.Printer(LIBRARY) as first:
            self.assertGreaterEqual(first.number, 1)
            number = first.number
            self.assertTrue(first.select())
        self.assertTrue(first.closed)
        self.assertFalse(first.close())
        with self.assertRaises(ValueError):
            first.print_text("after close\n")
        with self.assertRaises(ValueError):
            first.select()
        # Freed in the library, and the number not given again.
        self.assertEqual(raw.VEK_SelecionaImpressora(number), 0)
        second = quilvane.Printer(LIBRARY, family="ZAL")
        try:
            self.assertGreater(second.number, number)
            self.assertEqual(second.version(), "01.00.00")
        finally:
            self.assertTrue(second.close())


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
