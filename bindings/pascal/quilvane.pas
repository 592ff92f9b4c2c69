// SPDX-License-Identifier: LGPL-2.1-or-later
{ Free Pascal and Delphi bindings of quilvane, the ESC/POS receipt printer
  driver library.

  Every exported function, declared by name with the stdcall convention of
  quilvane.dll (32-bit Windows); on Linux the same declarations link against
  libquilvane.so (fpc -Fl<folder of libquilvane.so>).

    uses Quilvane;
    var Model: array[0..63] of AnsiChar;
    begin
      if VEK_IniciaPorta('192.168.0.50') = 1 then  // or 'COM1', '/dev/ttyUSB0'
      begin
        FillChar(Model, SizeOf(Model), 0);
        VEK_LeModelo(@Model[0]);
        VEK_ImprimeTexto('Hello'#10);
        VEK_AcionaGuilhotina(1);
        VEK_FechaPorta;
      end;
    end.

  Results: 1 done, 0 not done; VEK_Le_Status and VEK_Le_Status_Gaveta
  return the codes below. Texts are zero-terminated byte strings sent to the
  printer unchanged: convert accented text to code page 850 first (in Delphi,
  an AnsiString of code page 850, RawByteString(...)). The buffers of
  VEK_LeModelo, VEK_LeVersaoFirmware and VEK_LeDataVersaoFirmware hold at
  least 51 bytes, the one of VEK_VersaoLib at least 9; pass them zeroed.

  The functions act on the calling thread's current printer: the default
  printer (0) unless the thread chose another with VEK_SelecionaImpressora.
  Calls on different printers run at the same time; calls on one printer
  from several threads run one after the other. }
unit Quilvane;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  QuilvaneLibrary = 'quilvane.dll';
{$ELSE}
  QuilvaneLibrary = 'quilvane';
{$ENDIF}

  { VEK_Le_Status }
  QV_STATUS_NONE = 0;             { offline, no answer, or the port is closed }
  QV_STATUS_PAPER_NEAR_END = 5;
  QV_STATUS_COVER_OPEN = 9;
  QV_STATUS_READY = 24;
  QV_STATUS_PAPER_END = 32;

  { VEK_Le_Status_Gaveta: the drawer sensor's two states, 0 no answer }
  QV_DRAWER_NO_ANSWER = 0;
  QV_DRAWER_LEVEL_1 = 1;
  QV_DRAWER_LEVEL_2 = 2;

  { VEK_AcionaGuilhotina }
  QV_CUT_PARTIAL = 0;
  QV_CUT_FULL = 1;

  { VEK_FormataTX: 2 selects font A, any other value font B }
  QV_FONT_B = 1;
  QV_FONT_A = 2;

  { Bytes an identification reply needs, with some spare }
  QV_IDENTIFICATION_BUFFER = 64;

function VEK_ConfiguraTaxaSerial(Baud: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ConfiguraTaxaSerial';
function VEK_IniciaPorta(Port: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_IniciaPorta';
function VEK_FechaPorta: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_FechaPorta';
function VEK_ImprimeTexto(Text: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeTexto';
function VEK_ImprimeTextoTag(TaggedText: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeTextoTag';
function VEK_FormataTX(Text: PAnsiChar; Font, Reserved, Underline, Expanded, Emphasized: Integer):
                       Integer; stdcall;
  external QuilvaneLibrary name 'VEK_FormataTX';
function VEK_AcionaGuilhotina(CutMode: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_AcionaGuilhotina';
function VEK_ComandoTX(Bytes: PAnsiChar; Count: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ComandoTX';
function VEK_Le_Status: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_Le_Status';
function VEK_Le_Status_Gaveta: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_Le_Status_Gaveta';
function VEK_LinhasGuilhotina(FeedLines: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_LinhasGuilhotina';
function VEK_ConfigurarGuilhotina(Enable, FeedLines: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ConfigurarGuilhotina';
function VEK_StatusGuilhotina: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_StatusGuilhotina';
function VEK_ModoGaveta(DrawerMode: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ModoGaveta';
function VEK_ConfiguraCodigoBarras(BarHeight, WidthCode, HriPosition, HriFont, LeftMargin:
                                   Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ConfiguraCodigoBarras';
function VEK_ImprimeCodigoBarrasCODABAR(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasCODABAR';
function VEK_ImprimeCodigoBarrasCODE128(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasCODE128';
function VEK_ImprimeCodigoBarrasCODE128C(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasCODE128C';
function VEK_ImprimeCodigoBarrasCODE39(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasCODE39';
function VEK_ImprimeCodigoBarrasCODE93(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasCODE93';
function VEK_ImprimeCodigoBarrasEAN13(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasEAN13';
function VEK_ImprimeCodigoBarrasEAN8(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasEAN8';
function VEK_ImprimeCodigoBarrasITF(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasITF';
function VEK_ImprimeCodigoBarrasUPCA(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasUPCA';
function VEK_ImprimeCodigoBarrasUPCE(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasUPCE';
function VEK_ImprimeCodigoBarrasPDF417(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasPDF417';
function VEK_ImprimeCodigoBarrasQRCODE(ErrorCorrectionLevel, ModuleSize, Extra1, Extra2, Extra3:
                                       Integer; Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeCodigoBarrasQRCODE';
function VEK_GerarQRCodeArquivo(FilePath, Text: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_GerarQRCodeArquivo';
function VEK_ImprimeBitmap(ImagePath: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeBitmap';
function VEK_LeModelo(Model: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_LeModelo';
function VEK_LeVersaoFirmware(FirmwareVersion: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_LeVersaoFirmware';
function VEK_LeDataVersaoFirmware(FirmwareDate: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_LeDataVersaoFirmware';
function VEK_AcionaGaveta: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_AcionaGaveta';
function VEK_ImprimeSAT(XmlPath: PAnsiChar; ReceiptType: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeSAT';
function VEK_ImprimeSAT_Cancelamento(XmlPath, Note, TestDocument: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeSAT_Cancelamento';
function VEK_ImprimeNFCe(XmlPath: PAnsiChar; ReceiptType: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ImprimeNFCe';
function VEK_VersaoLib(Version: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_VersaoLib';
function VEK_HabilitarLog(Enable: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_HabilitarLog';
{ Sets an option of docs/options.md by name, such as 'TempoConexao' to
  '5000', 'CodificacaoTexto' to 'cp1252' (Delphi's AnsiString texts then
  convert to the printer's code page), 'PaginaCodigo' to '860',
  'EsperaResposta' to 'curta' or 'Diagnosticos' to 'log'; 1 when the option
  exists and takes the value. }
function VEK_DefineOpcao(Name, Value: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_DefineOpcao';
{ Proof of printing: 1 when the printer confirms that it has printed
  everything sent before and is ready; 0 for a fault, no confirmation within
  TimeoutMs (0 or less: 10 s) or a port that carries no answer back. }
function VEK_ConfirmaImpressao(TimeoutMs: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ConfirmaImpressao';
{ The ports this machine offers, each as VEK_IniciaPorta takes it and
  followed by a line feed (#10), then a zero byte: 1 when they fit in Size
  bytes, else 0 and an empty text. }
function VEK_ListaPortas(List: PAnsiChar; Size: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_ListaPortas';
{ Several printers: VEK_CriaImpressora makes one (its port closed, the
  library's default settings, the default printer's options of the moment)
  and returns its number, 1 or more, or 0; VEK_SelecionaImpressora makes it
  the calling thread's current printer, which every other function acts on
  (0 is the default printer, every thread's first), 1 done or 0 for an
  unknown number; VEK_LiberaImpressora closes its port and frees it, once a
  call on it ends (0 for the default printer or an unknown number). }
function VEK_CriaImpressora: Integer; stdcall;
  external QuilvaneLibrary name 'VEK_CriaImpressora';
function VEK_SelecionaImpressora(Number: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_SelecionaImpressora';
function VEK_LiberaImpressora(Number: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'VEK_LiberaImpressora';

function ZAL_ConfiguraTaxaSerial(Baud: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ConfiguraTaxaSerial';
function ZAL_IniciaPorta(Port: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_IniciaPorta';
function ZAL_FechaPorta: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_FechaPorta';
function ZAL_ImprimeTexto(Text: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeTexto';
function ZAL_ImprimeTextoTag(TaggedText: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeTextoTag';
function ZAL_FormataTX(Text: PAnsiChar; Font, Reserved, Underline, Expanded, Emphasized: Integer):
                       Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_FormataTX';
function ZAL_AcionaGuilhotina(CutMode: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_AcionaGuilhotina';
function ZAL_ComandoTX(Bytes: PAnsiChar; Count: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ComandoTX';
function ZAL_Le_Status: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_Le_Status';
function ZAL_Le_Status_Gaveta: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_Le_Status_Gaveta';
function ZAL_LinhasGuilhotina(FeedLines: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_LinhasGuilhotina';
function ZAL_ConfigurarGuilhotina(Enable, FeedLines: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ConfigurarGuilhotina';
function ZAL_StatusGuilhotina: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_StatusGuilhotina';
function ZAL_ModoGaveta(DrawerMode: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ModoGaveta';
function ZAL_ConfiguraCodigoBarras(BarHeight, WidthCode, HriPosition, HriFont, LeftMargin:
                                   Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ConfiguraCodigoBarras';
function ZAL_ImprimeCodigoBarrasCODABAR(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasCODABAR';
function ZAL_ImprimeCodigoBarrasCODE128(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasCODE128';
function ZAL_ImprimeCodigoBarrasCODE128C(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasCODE128C';
function ZAL_ImprimeCodigoBarrasCODE39(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasCODE39';
function ZAL_ImprimeCodigoBarrasCODE93(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasCODE93';
function ZAL_ImprimeCodigoBarrasEAN13(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasEAN13';
function ZAL_ImprimeCodigoBarrasEAN8(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasEAN8';
function ZAL_ImprimeCodigoBarrasITF(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasITF';
function ZAL_ImprimeCodigoBarrasUPCA(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasUPCA';
function ZAL_ImprimeCodigoBarrasUPCE(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasUPCE';
function ZAL_ImprimeCodigoBarrasPDF417(Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasPDF417';
function ZAL_ImprimeCodigoBarrasQRCODE(ErrorCorrectionLevel, ModuleSize, Extra1, Extra2, Extra3:
                                       Integer; Data: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeCodigoBarrasQRCODE';
function ZAL_GerarQRCodeArquivo(FilePath, Text: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_GerarQRCodeArquivo';
function ZAL_ImprimeBitmap(ImagePath: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeBitmap';
function ZAL_LeModelo(Model: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_LeModelo';
function ZAL_LeVersaoFirmware(FirmwareVersion: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_LeVersaoFirmware';
function ZAL_LeDataVersaoFirmware(FirmwareDate: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_LeDataVersaoFirmware';
function ZAL_AcionaGaveta: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_AcionaGaveta';
function ZAL_ImprimeSAT(XmlPath: PAnsiChar; ReceiptType: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeSAT';
function ZAL_ImprimeSAT_Cancelamento(XmlPath, Note, TestDocument: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeSAT_Cancelamento';
function ZAL_ImprimeNFCe(XmlPath: PAnsiChar; ReceiptType: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ImprimeNFCe';
function ZAL_VersaoLib(Version: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_VersaoLib';
function ZAL_HabilitarLog(Enable: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_HabilitarLog';
function ZAL_DefineOpcao(Name, Value: PAnsiChar): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_DefineOpcao';
function ZAL_ConfirmaImpressao(TimeoutMs: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ConfirmaImpressao';
function ZAL_ListaPortas(List: PAnsiChar; Size: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_ListaPortas';
function ZAL_CriaImpressora: Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_CriaImpressora';
function ZAL_SelecionaImpressora(Number: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_SelecionaImpressora';
function ZAL_LiberaImpressora(Number: Integer): Integer; stdcall;
  external QuilvaneLibrary name 'ZAL_LiberaImpressora';

implementation

end.
