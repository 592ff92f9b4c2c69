// SPDX-License-Identifier: LGPL-2.1-or-later
/*
 * quilvane: driver library for ESC/POS thermal receipt printers.
 *
 * Two families of the same functions, VEK_ and ZAL_, take plain C types
 * and return an int: 1 for done, 0 for not done (the status functions return
 * codes of their own). Texts are zero-terminated byte strings passed to the
 * printer unchanged; buffers belong to the caller.
 *
 * The library keeps one process-wide printer connection and takes no lock:
 * call it from one thread at a time.
 */
#ifndef QUILVANE_H
#define QUILVANE_H

#if defined(_WIN32)
#define QUILVANE_CALL __stdcall
#if defined(QUILVANE_BUILDING)
#define QUILVANE_API
#else
#define QUILVANE_API __declspec(dllimport)
#endif
#else
#define QUILVANE_CALL
#if defined(QUILVANE_BUILDING)
#define QUILVANE_API __attribute__((visibility("default")))
#else
#define QUILVANE_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Port, printer identification and plain text. */
QUILVANE_API int QUILVANE_CALL VEK_ConfiguraTaxaSerial(int baud);
QUILVANE_API int QUILVANE_CALL VEK_IniciaPorta(const char* port);
QUILVANE_API int QUILVANE_CALL VEK_FechaPorta(void);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeTexto(const char* text);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeTextoTag(const char* taggedText);
QUILVANE_API int QUILVANE_CALL VEK_FormataTX(const char* text, int font, int reserved,
                                             int underline, int expanded, int emphasized);
QUILVANE_API int QUILVANE_CALL VEK_AcionaGuilhotina(int cutMode);
QUILVANE_API int QUILVANE_CALL VEK_ComandoTX(const char* bytes, int count);
QUILVANE_API int QUILVANE_CALL VEK_Le_Status(void);
QUILVANE_API int QUILVANE_CALL VEK_Le_Status_Gaveta(void);
QUILVANE_API int QUILVANE_CALL VEK_LinhasGuilhotina(const char* feedLines);
QUILVANE_API int QUILVANE_CALL VEK_ConfigurarGuilhotina(int enable, int feedLines);
QUILVANE_API int QUILVANE_CALL VEK_StatusGuilhotina(void);
QUILVANE_API int QUILVANE_CALL VEK_ModoGaveta(int drawerMode);
QUILVANE_API int QUILVANE_CALL VEK_ConfiguraCodigoBarras(int barHeight, int widthCode,
                                                         int hriPosition, int hriFont,
                                                         int leftMargin);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasCODABAR(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasCODE128(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasCODE128C(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasCODE39(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasCODE93(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasEAN13(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasEAN8(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasITF(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasUPCA(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasUPCE(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasPDF417(const char* data);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                             int moduleSize, int extra1, int extra2,
                                                             int extra3, const char* data);
QUILVANE_API int QUILVANE_CALL VEK_GerarQRCodeArquivo(const char* filePath, const char* text);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeBitmap(const char* imagePath);
/* The three identification reads fill a buffer of at least 51 bytes. */
QUILVANE_API int QUILVANE_CALL VEK_LeModelo(char* model);
QUILVANE_API int QUILVANE_CALL VEK_LeVersaoFirmware(char* firmwareVersion);
QUILVANE_API int QUILVANE_CALL VEK_LeDataVersaoFirmware(char* firmwareDate);
QUILVANE_API int QUILVANE_CALL VEK_AcionaGaveta(void);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeSAT(const char* xmlPath, int receiptType);
QUILVANE_API int QUILVANE_CALL VEK_ImprimeSAT_Cancelamento(const char* xmlPath, const char* note,
                                                           const char* testDocument);
/* Fills a buffer of at least 9 bytes with "01.00.00". */
QUILVANE_API int QUILVANE_CALL VEK_VersaoLib(char* version);
QUILVANE_API int QUILVANE_CALL VEK_HabilitarLog(int enable);

QUILVANE_API int QUILVANE_CALL ZAL_ConfiguraTaxaSerial(int baud);
QUILVANE_API int QUILVANE_CALL ZAL_IniciaPorta(const char* port);
QUILVANE_API int QUILVANE_CALL ZAL_FechaPorta(void);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeTexto(const char* text);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeTextoTag(const char* taggedText);
QUILVANE_API int QUILVANE_CALL ZAL_FormataTX(const char* text, int font, int reserved,
                                             int underline, int expanded, int emphasized);
QUILVANE_API int QUILVANE_CALL ZAL_AcionaGuilhotina(int cutMode);
QUILVANE_API int QUILVANE_CALL ZAL_ComandoTX(const char* bytes, int count);
QUILVANE_API int QUILVANE_CALL ZAL_Le_Status(void);
QUILVANE_API int QUILVANE_CALL ZAL_Le_Status_Gaveta(void);
QUILVANE_API int QUILVANE_CALL ZAL_LinhasGuilhotina(const char* feedLines);
QUILVANE_API int QUILVANE_CALL ZAL_ConfigurarGuilhotina(int enable, int feedLines);
QUILVANE_API int QUILVANE_CALL ZAL_StatusGuilhotina(void);
QUILVANE_API int QUILVANE_CALL ZAL_ModoGaveta(int drawerMode);
QUILVANE_API int QUILVANE_CALL ZAL_ConfiguraCodigoBarras(int barHeight, int widthCode,
                                                         int hriPosition, int hriFont,
                                                         int leftMargin);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasCODABAR(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasCODE128(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasCODE128C(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasCODE39(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasCODE93(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasEAN13(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasEAN8(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasITF(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasUPCA(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasUPCE(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasPDF417(const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeCodigoBarrasQRCODE(int errorCorrectionLevel,
                                                             int moduleSize, int extra1, int extra2,
                                                             int extra3, const char* data);
QUILVANE_API int QUILVANE_CALL ZAL_GerarQRCodeArquivo(const char* filePath, const char* text);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeBitmap(const char* imagePath);
/* As VEK_LeModelo; the model "_GP-80300" reads as "Halvo-90". */
QUILVANE_API int QUILVANE_CALL ZAL_LeModelo(char* model);
QUILVANE_API int QUILVANE_CALL ZAL_LeVersaoFirmware(char* firmwareVersion);
QUILVANE_API int QUILVANE_CALL ZAL_LeDataVersaoFirmware(char* firmwareDate);
QUILVANE_API int QUILVANE_CALL ZAL_AcionaGaveta(void);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeSAT(const char* xmlPath, int receiptType);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeSAT_Cancelamento(const char* xmlPath, const char* note,
                                                           const char* testDocument);
QUILVANE_API int QUILVANE_CALL ZAL_VersaoLib(char* version);
/* The same function as VEK_HabilitarLog. */
QUILVANE_API int QUILVANE_CALL ZAL_HabilitarLog(int enable);

/* Functions added after the 74 above, each VEK_ function followed by its
   ZAL_ twin: VEK_DefineOpcao 75 and ZAL_DefineOpcao 76, VEK_ImprimeNFCe 77 and
   ZAL_ImprimeNFCe 78, VEK_CriaImpressora 79 and ZAL_CriaImpressora 80,
   VEK_SelecionaImpressora 81 and ZAL_SelecionaImpressora 82,
   VEK_LiberaImpressora 83 and ZAL_LiberaImpressora 84,
   VEK_ConfirmaImpressao 85 and ZAL_ConfirmaImpressao 86, VEK_ListaPortas 87
   and ZAL_ListaPortas 88. */

/* Sets an option by name, such as "TempoConexao" to "5000"; docs/options.md
   lists them. Returns 1 when the option exists and the value is valid for it,
   else 0 and nothing changes. The same names are read from config.ini. */
QUILVANE_API int QUILVANE_CALL VEK_DefineOpcao(const char* name, const char* value);
QUILVANE_API int QUILVANE_CALL ZAL_DefineOpcao(const char* name, const char* value);

/*
 * The DANFE NFC-e from an NFC-e XML file (nfeProc, or NFe alone before its
 * authorisation): receiptType 'S' or 's' prints the summary without the item
 * detail, anything else the full DANFE. 1 when every byte reached the
 * printer; 0 for a closed port, a file that is missing, not well-formed or
 * not an NFC-e (model 65), or bytes that did not go out.
 */
QUILVANE_API int QUILVANE_CALL VEK_ImprimeNFCe(const char* xmlPath, int receiptType);
QUILVANE_API int QUILVANE_CALL ZAL_ImprimeNFCe(const char* xmlPath, int receiptType);

/*
 * Several printers in one process. Every other function acts on the calling
 * thread's current printer: printer 0, the default printer every thread
 * starts with, until the thread selects another. Calls on different printers
 * run at the same time; calls on one printer from several threads run one
 * whole call after another.
 *
 * VEK_CriaImpressora makes a printer with its own port (closed), settings
 * and options (those of VEK_DefineOpcao copied from the default printer as
 * they are now); returns its number, 1 or more and never given twice, or 0
 * when none can be made.
 */
QUILVANE_API int QUILVANE_CALL VEK_CriaImpressora(void);
QUILVANE_API int QUILVANE_CALL ZAL_CriaImpressora(void);

/*
 * Makes printer the calling thread's current printer (0: the default
 * printer). 1 done; 0 for a number that names no printer, and the thread's
 * current printer stays as it was.
 */
QUILVANE_API int QUILVANE_CALL VEK_SelecionaImpressora(int printer);
QUILVANE_API int QUILVANE_CALL ZAL_SelecionaImpressora(int printer);

/*
 * Waits for a call in progress on printer, closes its port and frees it;
 * threads that had it selected act on the default printer from then on.
 * 1 done; 0 for the default printer or a number that names no printer.
 */
QUILVANE_API int QUILVANE_CALL VEK_LiberaImpressora(int printer);
QUILVANE_API int QUILVANE_CALL ZAL_LiberaImpressora(int printer);

/*
 * Proof of printing: 1 when the printer confirms that every byte sent to it
 * before the call has been printed and that it is ready (paper present, cover
 * closed, no error); 0 when it reports a fault, gives no confirmation within
 * timeoutMs (0 or less: 10 s), or cannot answer through this port (a printer
 * queue, a write-only device). The diagnostics say why; docs/
 * proof-of-printing.md tells the whole of it.
 */
QUILVANE_API int QUILVANE_CALL VEK_ConfirmaImpressao(int timeoutMs);
QUILVANE_API int QUILVANE_CALL ZAL_ConfirmaImpressao(int timeoutMs);

/*
 * The ports this machine offers, each named as VEK_IniciaPorta takes it and
 * followed by a line feed: USB printers (USB:1, USB:2, ... on Windows,
 * /dev/usb/lp* on Linux), serial ports, parallel ports, then the printer
 * queues as RAW:<name>. The list and a zero byte go into list; 1 when they
 * fit in size bytes (an empty list too), else 0 with list an empty text.
 * 0 and nothing written for a null list or a size below 1. Opens nothing,
 * needs no open port and leaves the current one as it is.
 */
QUILVANE_API int QUILVANE_CALL VEK_ListaPortas(char* list, int size);
QUILVANE_API int QUILVANE_CALL ZAL_ListaPortas(char* list, int size);

#ifdef __cplusplus
}
#endif

#endif /* QUILVANE_H */
