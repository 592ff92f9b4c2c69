Attribute VB_Name = "Quilvane"
' SPDX-License-Identifier: LGPL-2.1-or-later
' Visual Basic 6 and VBA declarations of quilvane.dll, every exported function
' of the VEK_ and ZAL_ families under its own name.
'
' Add this module to the project (File, Add File, or Import File in the VBA
' editor). VB6 and 32-bit Office load the 32-bit DLL (x86\quilvane.dll of the
' zip), 64-bit Office (VBA7 on Win64) the 64-bit one (x64\quilvane.dll): copy
' it beside the program or document, or into a folder on the PATH.
'
' Texts are passed as String and reach the library as ANSI bytes. Printers
' of this kind print code page 850: accented letters need StrConv or the
' code page 850 byte values (Chr$(&H82) for e-acute). The functions that
' fill a text (VEK_LeModelo, VEK_LeVersaoFirmware, VEK_LeDataVersaoFirmware:
' at least 51 bytes; VEK_VersaoLib: at least 9) take a String made long
' enough beforehand:
'
'     Dim model As String
'     model = String$(64, vbNullChar)
'     If VEK_LeModelo(model) = 1 Then model = Left$(model, InStr(model, vbNullChar) - 1)
'
' VEK_ListaPortas fills such a String with the port names, each followed by
' vbLf, the size given being the String's length:
'
'     Dim ports As String
'     ports = String$(4096, vbNullChar)
'     If VEK_ListaPortas(ports, Len(ports)) = 1 Then ports = Left$(ports, InStr(ports, vbNullChar) - 1)
'
' VEK_ComandoTX takes the first element of a Byte array and its length:
'
'     Dim cut(2) As Byte: cut(0) = &H1D: cut(1) = &H56: cut(2) = 0
'     VEK_ComandoTX cut(0), 3
'
' Several printers: VEK_CriaImpressora makes one and returns its number;
' every other function acts on the calling thread's current printer, the
' default printer (0) until VEK_SelecionaImpressora chooses another;
' VEK_LiberaImpressora closes the printer's port and frees it:
'
'     Dim kitchen As Long
'     kitchen = VEK_CriaImpressora()
'     If kitchen <> 0 Then
'         VEK_SelecionaImpressora kitchen
'         If VEK_IniciaPorta("192.168.0.51") = 1 Then VEK_ImprimeTexto "2x Pastel" & vbLf: VEK_AcionaGuilhotina 1
'         VEK_SelecionaImpressora 0
'         VEK_LiberaImpressora kitchen
'     End If
Option Explicit

#If VBA7 Then
Public Declare PtrSafe Function VEK_ConfiguraTaxaSerial Lib "quilvane.dll" (ByVal baud As Long) As Long
Public Declare PtrSafe Function VEK_IniciaPorta Lib "quilvane.dll" (ByVal port As String) As Long
Public Declare PtrSafe Function VEK_FechaPorta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_ImprimeTexto Lib "quilvane.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function VEK_ImprimeTextoTag Lib "quilvane.dll" (ByVal taggedText As String) As Long
Public Declare PtrSafe Function VEK_FormataTX Lib "quilvane.dll" (ByVal text As String, ByVal font As Long, ByVal reserved As Long, ByVal underline As Long, ByVal expanded As Long, ByVal emphasized As Long) As Long
Public Declare PtrSafe Function VEK_AcionaGuilhotina Lib "quilvane.dll" (ByVal cutMode As Long) As Long
Public Declare PtrSafe Function VEK_ComandoTX Lib "quilvane.dll" (ByRef bytes As Byte, ByVal count As Long) As Long
Public Declare PtrSafe Function VEK_Le_Status Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_Le_Status_Gaveta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_LinhasGuilhotina Lib "quilvane.dll" (ByVal feedLines As String) As Long
Public Declare PtrSafe Function VEK_ConfigurarGuilhotina Lib "quilvane.dll" (ByVal enable As Long, ByVal feedLines As Long) As Long
Public Declare PtrSafe Function VEK_StatusGuilhotina Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_ModoGaveta Lib "quilvane.dll" (ByVal drawerMode As Long) As Long
Public Declare PtrSafe Function VEK_ConfiguraCodigoBarras Lib "quilvane.dll" (ByVal barHeight As Long, ByVal widthCode As Long, ByVal hriPosition As Long, ByVal hriFont As Long, ByVal leftMargin As Long) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasCODABAR Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasCODE128 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasCODE128C Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasCODE39 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasCODE93 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasEAN13 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasEAN8 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasITF Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasUPCA Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasUPCE Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasPDF417 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function VEK_ImprimeCodigoBarrasQRCODE Lib "quilvane.dll" (ByVal errorCorrectionLevel As Long, ByVal moduleSize As Long, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal data As String) As Long
Public Declare PtrSafe Function VEK_GerarQRCodeArquivo Lib "quilvane.dll" (ByVal filePath As String, ByVal text As String) As Long
Public Declare PtrSafe Function VEK_ImprimeBitmap Lib "quilvane.dll" (ByVal imagePath As String) As Long
Public Declare PtrSafe Function VEK_LeModelo Lib "quilvane.dll" (ByVal model As String) As Long
Public Declare PtrSafe Function VEK_LeVersaoFirmware Lib "quilvane.dll" (ByVal firmwareVersion As String) As Long
Public Declare PtrSafe Function VEK_LeDataVersaoFirmware Lib "quilvane.dll" (ByVal firmwareDate As String) As Long
Public Declare PtrSafe Function VEK_AcionaGaveta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_ImprimeSAT Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare PtrSafe Function VEK_ImprimeSAT_Cancelamento Lib "quilvane.dll" (ByVal xmlPath As String, ByVal note As String, ByVal testDocument As String) As Long
Public Declare PtrSafe Function VEK_VersaoLib Lib "quilvane.dll" (ByVal version As String) As Long
Public Declare PtrSafe Function VEK_HabilitarLog Lib "quilvane.dll" (ByVal enable As Long) As Long
Public Declare PtrSafe Function ZAL_ConfiguraTaxaSerial Lib "quilvane.dll" (ByVal baud As Long) As Long
Public Declare PtrSafe Function ZAL_IniciaPorta Lib "quilvane.dll" (ByVal port As String) As Long
Public Declare PtrSafe Function ZAL_FechaPorta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_ImprimeTexto Lib "quilvane.dll" (ByVal text As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeTextoTag Lib "quilvane.dll" (ByVal taggedText As String) As Long
Public Declare PtrSafe Function ZAL_FormataTX Lib "quilvane.dll" (ByVal text As String, ByVal font As Long, ByVal reserved As Long, ByVal underline As Long, ByVal expanded As Long, ByVal emphasized As Long) As Long
Public Declare PtrSafe Function ZAL_AcionaGuilhotina Lib "quilvane.dll" (ByVal cutMode As Long) As Long
Public Declare PtrSafe Function ZAL_ComandoTX Lib "quilvane.dll" (ByRef bytes As Byte, ByVal count As Long) As Long
Public Declare PtrSafe Function ZAL_Le_Status Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_Le_Status_Gaveta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_LinhasGuilhotina Lib "quilvane.dll" (ByVal feedLines As String) As Long
Public Declare PtrSafe Function ZAL_ConfigurarGuilhotina Lib "quilvane.dll" (ByVal enable As Long, ByVal feedLines As Long) As Long
Public Declare PtrSafe Function ZAL_StatusGuilhotina Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_ModoGaveta Lib "quilvane.dll" (ByVal drawerMode As Long) As Long
Public Declare PtrSafe Function ZAL_ConfiguraCodigoBarras Lib "quilvane.dll" (ByVal barHeight As Long, ByVal widthCode As Long, ByVal hriPosition As Long, ByVal hriFont As Long, ByVal leftMargin As Long) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasCODABAR Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasCODE128 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasCODE128C Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasCODE39 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasCODE93 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasEAN13 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasEAN8 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasITF Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasUPCA Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasUPCE Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasPDF417 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeCodigoBarrasQRCODE Lib "quilvane.dll" (ByVal errorCorrectionLevel As Long, ByVal moduleSize As Long, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal data As String) As Long
Public Declare PtrSafe Function ZAL_GerarQRCodeArquivo Lib "quilvane.dll" (ByVal filePath As String, ByVal text As String) As Long
Public Declare PtrSafe Function ZAL_ImprimeBitmap Lib "quilvane.dll" (ByVal imagePath As String) As Long
Public Declare PtrSafe Function ZAL_LeModelo Lib "quilvane.dll" (ByVal model As String) As Long
Public Declare PtrSafe Function ZAL_LeVersaoFirmware Lib "quilvane.dll" (ByVal firmwareVersion As String) As Long
Public Declare PtrSafe Function ZAL_LeDataVersaoFirmware Lib "quilvane.dll" (ByVal firmwareDate As String) As Long
Public Declare PtrSafe Function ZAL_AcionaGaveta Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_ImprimeSAT Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare PtrSafe Function ZAL_ImprimeSAT_Cancelamento Lib "quilvane.dll" (ByVal xmlPath As String, ByVal note As String, ByVal testDocument As String) As Long
Public Declare PtrSafe Function ZAL_VersaoLib Lib "quilvane.dll" (ByVal version As String) As Long
Public Declare PtrSafe Function ZAL_HabilitarLog Lib "quilvane.dll" (ByVal enable As Long) As Long
Public Declare PtrSafe Function VEK_DefineOpcao Lib "quilvane.dll" (ByVal name As String, ByVal value As String) As Long
Public Declare PtrSafe Function ZAL_DefineOpcao Lib "quilvane.dll" (ByVal name As String, ByVal value As String) As Long
Public Declare PtrSafe Function VEK_ImprimeNFCe Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare PtrSafe Function ZAL_ImprimeNFCe Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare PtrSafe Function VEK_ConfirmaImpressao Lib "quilvane.dll" (ByVal timeoutMs As Long) As Long
Public Declare PtrSafe Function ZAL_ConfirmaImpressao Lib "quilvane.dll" (ByVal timeoutMs As Long) As Long
Public Declare PtrSafe Function VEK_ListaPortas Lib "quilvane.dll" (ByVal list As String, ByVal size As Long) As Long
Public Declare PtrSafe Function ZAL_ListaPortas Lib "quilvane.dll" (ByVal list As String, ByVal size As Long) As Long
Public Declare PtrSafe Function VEK_CriaImpressora Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function VEK_SelecionaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare PtrSafe Function VEK_LiberaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare PtrSafe Function ZAL_CriaImpressora Lib "quilvane.dll" () As Long
Public Declare PtrSafe Function ZAL_SelecionaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare PtrSafe Function ZAL_LiberaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
#Else
Public Declare Function VEK_ConfiguraTaxaSerial Lib "quilvane.dll" (ByVal baud As Long) As Long
Public Declare Function VEK_IniciaPorta Lib "quilvane.dll" (ByVal port As String) As Long
Public Declare Function VEK_FechaPorta Lib "quilvane.dll" () As Long
Public Declare Function VEK_ImprimeTexto Lib "quilvane.dll" (ByVal text As String) As Long
Public Declare Function VEK_ImprimeTextoTag Lib "quilvane.dll" (ByVal taggedText As String) As Long
Public Declare Function VEK_FormataTX Lib "quilvane.dll" (ByVal text As String, ByVal font As Long, ByVal reserved As Long, ByVal underline As Long, ByVal expanded As Long, ByVal emphasized As Long) As Long
Public Declare Function VEK_AcionaGuilhotina Lib "quilvane.dll" (ByVal cutMode As Long) As Long
Public Declare Function VEK_ComandoTX Lib "quilvane.dll" (ByRef bytes As Byte, ByVal count As Long) As Long
Public Declare Function VEK_Le_Status Lib "quilvane.dll" () As Long
Public Declare Function VEK_Le_Status_Gaveta Lib "quilvane.dll" () As Long
Public Declare Function VEK_LinhasGuilhotina Lib "quilvane.dll" (ByVal feedLines As String) As Long
Public Declare Function VEK_ConfigurarGuilhotina Lib "quilvane.dll" (ByVal enable As Long, ByVal feedLines As Long) As Long
Public Declare Function VEK_StatusGuilhotina Lib "quilvane.dll" () As Long
Public Declare Function VEK_ModoGaveta Lib "quilvane.dll" (ByVal drawerMode As Long) As Long
Public Declare Function VEK_ConfiguraCodigoBarras Lib "quilvane.dll" (ByVal barHeight As Long, ByVal widthCode As Long, ByVal hriPosition As Long, ByVal hriFont As Long, ByVal leftMargin As Long) As Long
Public Declare Function VEK_ImprimeCodigoBarrasCODABAR Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasCODE128 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasCODE128C Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasCODE39 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasCODE93 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasEAN13 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasEAN8 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasITF Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasUPCA Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasUPCE Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasPDF417 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function VEK_ImprimeCodigoBarrasQRCODE Lib "quilvane.dll" (ByVal errorCorrectionLevel As Long, ByVal moduleSize As Long, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal data As String) As Long
Public Declare Function VEK_GerarQRCodeArquivo Lib "quilvane.dll" (ByVal filePath As String, ByVal text As String) As Long
Public Declare Function VEK_ImprimeBitmap Lib "quilvane.dll" (ByVal imagePath As String) As Long
Public Declare Function VEK_LeModelo Lib "quilvane.dll" (ByVal model As String) As Long
Public Declare Function VEK_LeVersaoFirmware Lib "quilvane.dll" (ByVal firmwareVersion As String) As Long
Public Declare Function VEK_LeDataVersaoFirmware Lib "quilvane.dll" (ByVal firmwareDate As String) As Long
Public Declare Function VEK_AcionaGaveta Lib "quilvane.dll" () As Long
Public Declare Function VEK_ImprimeSAT Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare Function VEK_ImprimeSAT_Cancelamento Lib "quilvane.dll" (ByVal xmlPath As String, ByVal note As String, ByVal testDocument As String) As Long
Public Declare Function VEK_VersaoLib Lib "quilvane.dll" (ByVal version As String) As Long
Public Declare Function VEK_HabilitarLog Lib "quilvane.dll" (ByVal enable As Long) As Long
Public Declare Function ZAL_ConfiguraTaxaSerial Lib "quilvane.dll" (ByVal baud As Long) As Long
Public Declare Function ZAL_IniciaPorta Lib "quilvane.dll" (ByVal port As String) As Long
Public Declare Function ZAL_FechaPorta Lib "quilvane.dll" () As Long
Public Declare Function ZAL_ImprimeTexto Lib "quilvane.dll" (ByVal text As String) As Long
Public Declare Function ZAL_ImprimeTextoTag Lib "quilvane.dll" (ByVal taggedText As String) As Long
Public Declare Function ZAL_FormataTX Lib "quilvane.dll" (ByVal text As String, ByVal font As Long, ByVal reserved As Long, ByVal underline As Long, ByVal expanded As Long, ByVal emphasized As Long) As Long
Public Declare Function ZAL_AcionaGuilhotina Lib "quilvane.dll" (ByVal cutMode As Long) As Long
Public Declare Function ZAL_ComandoTX Lib "quilvane.dll" (ByRef bytes As Byte, ByVal count As Long) As Long
Public Declare Function ZAL_Le_Status Lib "quilvane.dll" () As Long
Public Declare Function ZAL_Le_Status_Gaveta Lib "quilvane.dll" () As Long
Public Declare Function ZAL_LinhasGuilhotina Lib "quilvane.dll" (ByVal feedLines As String) As Long
Public Declare Function ZAL_ConfigurarGuilhotina Lib "quilvane.dll" (ByVal enable As Long, ByVal feedLines As Long) As Long
Public Declare Function ZAL_StatusGuilhotina Lib "quilvane.dll" () As Long
Public Declare Function ZAL_ModoGaveta Lib "quilvane.dll" (ByVal drawerMode As Long) As Long
Public Declare Function ZAL_ConfiguraCodigoBarras Lib "quilvane.dll" (ByVal barHeight As Long, ByVal widthCode As Long, ByVal hriPosition As Long, ByVal hriFont As Long, ByVal leftMargin As Long) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasCODABAR Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasCODE128 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasCODE128C Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasCODE39 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasCODE93 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasEAN13 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasEAN8 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasITF Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasUPCA Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasUPCE Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasPDF417 Lib "quilvane.dll" (ByVal data As String) As Long
Public Declare Function ZAL_ImprimeCodigoBarrasQRCODE Lib "quilvane.dll" (ByVal errorCorrectionLevel As Long, ByVal moduleSize As Long, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal data As String) As Long
Public Declare Function ZAL_GerarQRCodeArquivo Lib "quilvane.dll" (ByVal filePath As String, ByVal text As String) As Long
Public Declare Function ZAL_ImprimeBitmap Lib "quilvane.dll" (ByVal imagePath As String) As Long
Public Declare Function ZAL_LeModelo Lib "quilvane.dll" (ByVal model As String) As Long
Public Declare Function ZAL_LeVersaoFirmware Lib "quilvane.dll" (ByVal firmwareVersion As String) As Long
Public Declare Function ZAL_LeDataVersaoFirmware Lib "quilvane.dll" (ByVal firmwareDate As String) As Long
Public Declare Function ZAL_AcionaGaveta Lib "quilvane.dll" () As Long
Public Declare Function ZAL_ImprimeSAT Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare Function ZAL_ImprimeSAT_Cancelamento Lib "quilvane.dll" (ByVal xmlPath As String, ByVal note As String, ByVal testDocument As String) As Long
Public Declare Function ZAL_VersaoLib Lib "quilvane.dll" (ByVal version As String) As Long
Public Declare Function ZAL_HabilitarLog Lib "quilvane.dll" (ByVal enable As Long) As Long
Public Declare Function VEK_DefineOpcao Lib "quilvane.dll" (ByVal name As String, ByVal value As String) As Long
Public Declare Function ZAL_DefineOpcao Lib "quilvane.dll" (ByVal name As String, ByVal value As String) As Long
Public Declare Function VEK_ImprimeNFCe Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare Function ZAL_ImprimeNFCe Lib "quilvane.dll" (ByVal xmlPath As String, ByVal receiptType As Long) As Long
Public Declare Function VEK_ConfirmaImpressao Lib "quilvane.dll" (ByVal timeoutMs As Long) As Long
Public Declare Function ZAL_ConfirmaImpressao Lib "quilvane.dll" (ByVal timeoutMs As Long) As Long
Public Declare Function VEK_ListaPortas Lib "quilvane.dll" (ByVal list As String, ByVal size As Long) As Long
Public Declare Function ZAL_ListaPortas Lib "quilvane.dll" (ByVal list As String, ByVal size As Long) As Long
Public Declare Function VEK_CriaImpressora Lib "quilvane.dll" () As Long
Public Declare Function VEK_SelecionaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare Function VEK_LiberaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare Function ZAL_CriaImpressora Lib "quilvane.dll" () As Long
Public Declare Function ZAL_SelecionaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
Public Declare Function ZAL_LiberaImpressora Lib "quilvane.dll" (ByVal printerNumber As Long) As Long
#End If
