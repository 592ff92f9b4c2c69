// SPDX-License-Identifier: LGPL-2.1-or-later
// Tagged text of any bytes, cut at its first zero as a host's text would be.
// The first byte picks the host text's encoding and the printer's code page,
// so the conversion of the printed text is fuzzed too; the rest is the text,
// printed both tagged and plain.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_library.h"
#include "quilvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kEncodings[] = {"", "utf-8", "cp1252"};
    static const char* const kPages[] = {"850", "860", "858", "437", "1252"};
    quilvane::fuzzing::openFuzzDevice();
    if (size == 0) return 0;
    VEK_DefineOpcao("CodificacaoTexto", kEncodings[data[0] % 3]);
    VEK_DefineOpcao("PaginaCodigo", kPages[(data[0] / 3) % 5]);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    VEK_ImprimeTextoTag(text.c_str());
    VEK_ImprimeTexto(text.c_str());
    return 0;
}
