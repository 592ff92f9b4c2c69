// SPDX-License-Identifier: LGPL-2.1-or-later
// The 37 function names of both families, in export order: VEK_ names take
// the ordinals 1 to 37, ZAL_ names 38 to 74. The functions added later
// follow in kLaterFunctions.
#pragma once

namespace quilvane::testing {

inline constexpr const char* kFunctionNames[37] = {
    "ConfiguraTaxaSerial",
    "IniciaPorta",
    "FechaPorta",
    "ImprimeTexto",
    "ImprimeTextoTag",
    "FormataTX",
    "AcionaGuilhotina",
    "ComandoTX",
    "Le_Status",
    "Le_Status_Gaveta",
    "LinhasGuilhotina",
    "ConfigurarGuilhotina",
    "StatusGuilhotina",
    "ModoGaveta",
    "ConfiguraCodigoBarras",
    "ImprimeCodigoBarrasCODABAR",
    "ImprimeCodigoBarrasCODE128",
    "ImprimeCodigoBarrasCODE128C",
    "ImprimeCodigoBarrasCODE39",
    "ImprimeCodigoBarrasCODE93",
    "ImprimeCodigoBarrasEAN13",
    "ImprimeCodigoBarrasEAN8",
    "ImprimeCodigoBarrasITF",
    "ImprimeCodigoBarrasUPCA",
    "ImprimeCodigoBarrasUPCE",
    "ImprimeCodigoBarrasPDF417",
    "ImprimeCodigoBarrasQRCODE",
    "GerarQRCodeArquivo",
    "ImprimeBitmap",
    "LeModelo",
    "LeVersaoFirmware",
    "LeDataVersaoFirmware",
    "AcionaGaveta",
    "ImprimeSAT",
    "ImprimeSAT_Cancelamento",
    "VersaoLib",
    "HabilitarLog",
};

// A function added after the first 74: its VEK_ ordinal, its ZAL_ twin's the
// next one; both follow the first 74 in the header, in this order.
struct LaterFunction {
    const char* name;
    int ordinal;
};

inline constexpr LaterFunction kLaterFunctions[] = {
    {"DefineOpcao", 75},         {"ImprimeNFCe", 77},      {"CriaImpressora", 79},
    {"SelecionaImpressora", 81}, {"LiberaImpressora", 83}, {"ConfirmaImpressao", 85},
    {"ListaPortas", 87},
};

}  // namespace quilvane::testing
