// The 37 function names of both families, in export order: VEK_ names take
// the ordinals 1 to 37, ZAL_ names 38 to 74. Functions added later follow in
// pairs: the i-th of kAddedFunctionNames is VEK_ at 75 + 2i, ZAL_ at 76 + 2i.
#pragma once

namespace quilvane::testing {

inline constexpr const char* kFunctionNames[37] = {
    "ConfiguraTaxaSerial",        "IniciaPorta",
    "FechaPorta",                 "ImprimeTexto",
    "ImprimeTextoTag",            "FormataTX",
    "AcionaGuilhotina",           "ComandoTX",
    "Le_Status",                  "Le_Status_Gaveta",
    "LinhasGuilhotina",           "ConfigurarGuilhotina",
    "StatusGuilhotina",           "ModoGaveta",
    "ConfiguraCodigoBarras",      "ImprimeCodigoBarrasCODABAR",
    "ImprimeCodigoBarrasCODE128", "ImprimeCodigoBarrasCODE128C",
    "ImprimeCodigoBarrasCODE39",  "ImprimeCodigoBarrasCODE93",
    "ImprimeCodigoBarrasEAN13",   "ImprimeCodigoBarrasEAN8",
    "ImprimeCodigoBarrasITF",     "ImprimeCodigoBarrasUPCA",
    "ImprimeCodigoBarrasUPCE",    "ImprimeCodigoBarrasPDF417",
    "ImprimeCodigoBarrasQRCODE",  "GerarQRCodeArquivo",
    "ImprimeBitmap",              "LeModelo",
    "LeVersaoFirmware",           "LeDataVersaoFirmware",
    "AcionaGaveta",               "ImprimeSAT",
    "ImprimeSAT_Cancelamento",    "VersaoLib",
    "HabilitarLog",
};

inline constexpr const char* kAddedFunctionNames[] = {
    "DefineOpcao",
};
inline constexpr int kAddedFunctionCount =
    static_cast<int>(sizeof kAddedFunctionNames / sizeof kAddedFunctionNames[0]);

}  // namespace quilvane::testing
