// SPDX-License-Identifier: LGPL-2.1-or-later
// A point-of-sale host for the memory rows: it loads the shared library,
// opens a loopback printer and reports its own resident size.
//
//   quilvane-bench-host receipt      the 500-item sale receipt job's peak
//   quilvane-bench-host calls VEK    10,000 calls of the VEK_ functions
//   quilvane-bench-host calls ZAL    the same through the ZAL_ functions
//   quilvane-bench-host calls VEK N  N calls instead of 10,000
//   quilvane-bench-host bitmap       VEK_ImprimeBitmap's peak for host-largest.png
//
// Its inputs (host-sale-*.xml, host-cancel.xml, host-logo.png,
// host-largest.png) are in the
// current directory, which is also TEMP. Figures go to standard output as
// "key=value" words; the library's own messages go to /dev/null.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_sink.h"
#include "quilvane.h"
#include "resident.h"

// The fixed waits for printer replies (identification, status) would make
// 10,000 calls take hours; this host's printer answers nothing, so they are
// skipped. Defined here, nanosleep takes the place of the C library's for
// the shared library too.
extern "C" __attribute__((visibility("default"))) int nanosleep(const struct timespec*,
                                                                struct timespec* left) {
    if (left) *left = timespec{0, 0};
    return 0;
}

namespace {

using quilvane::bench::LoopbackPrinter;

std::string gAddress;

using Call = int (*)();

// Every function of a family once, in the order a host might use them: set
// the rate, open, print, query, close.
#define QUILVANE_FAMILY(P)                                                                         \
    std::vector<Call> {                                                                            \
        [] { return P##ConfiguraTaxaSerial(115200); },                                             \
            [] { return P##IniciaPorta(gAddress.c_str()); }, [] { return P##HabilitarLog(0); },    \
            [] {                                                                                   \
                char v[16] = {};                                                                   \
                return P##VersaoLib(v);                                                            \
            },                                                                                     \
            [] {                                                                                   \
                char m[64] = {};                                                                   \
                return P##LeModelo(m);                                                             \
            },                                                                                     \
            [] {                                                                                   \
                char f[64] = {};                                                                   \
                return P##LeVersaoFirmware(f);                                                     \
            },                                                                                     \
            [] {                                                                                   \
                char d[64] = {};                                                                   \
                return P##LeDataVersaoFirmware(d);                                                 \
            },                                                                                     \
            [] { return P##ImprimeTexto("Linha de texto simples\n"); },                            \
            [] { return P##ImprimeTextoTag("<ce><b>TITULO</b></ce><I><c>pequeno</c><n><I>"); },    \
            [] { return P##FormataTX("formatado\n", 1, 0, 1, 1, 1); },                             \
            [] {                                                                                   \
                return P##ComandoTX(                                                               \
                    "\x1b@\x1b"                                                                    \
                    "a\x01",                                                                       \
                    5);                                                                            \
            },                                                                                     \
            [] { return P##ConfigurarGuilhotina(1, 3); }, [] { return P##LinhasGuilhotina("3"); }, \
            [] { return P##StatusGuilhotina(); }, [] { return P##ModoGaveta(0); },                 \
            [] { return P##ConfiguraCodigoBarras(80, 3, 2, 0, 0); },                               \
            [] { return P##ImprimeCodigoBarrasCODABAR("A40156B"); },                               \
            [] { return P##ImprimeCodigoBarrasCODE128("QUILVANE-128"); },                          \
            [] { return P##ImprimeCodigoBarrasCODE128C("12345678"); },                             \
            [] { return P##ImprimeCodigoBarrasCODE39("CODE39"); },                                 \
            [] { return P##ImprimeCodigoBarrasCODE93("CODE93"); },                                 \
            [] { return P##ImprimeCodigoBarrasEAN13("789012345678"); },                            \
            [] { return P##ImprimeCodigoBarrasEAN8("1234567"); },                                  \
            [] { return P##ImprimeCodigoBarrasITF("12345678"); },                                  \
            [] { return P##ImprimeCodigoBarrasUPCA("01234567890"); },                              \
            [] { return P##ImprimeCodigoBarrasUPCE("0123456"); },                                  \
            [] { return P##ImprimeCodigoBarrasPDF417("PDF417 do cupom 000123"); },                 \
            [] { return P##ImprimeCodigoBarrasQRCODE(1, 4, 0, 0, 0, "https://example.com/q"); },   \
            [] { return P##GerarQRCodeArquivo("host-qr.bmp", "https://example.com/q"); },          \
            [] { return P##ImprimeBitmap("host-logo.png"); },                                      \
            [] { return P##ImprimeSAT("host-sale-3.xml", 'F'); },                                  \
            [] { return P##ImprimeSAT_Cancelamento("host-cancel.xml", "nota", "N"); },             \
            [] { return P##AcionaGuilhotina(1); }, [] { return P##AcionaGaveta(); },               \
            [] { return P##Le_Status(); }, [] { return P##Le_Status_Gaveta(); },                   \
            [] { return P##FechaPorta(); },                                                        \
    }

// The status and drawer queries answer with codes of their own, where 0 is
// a real answer ("no status"); only the other functions count as failed.
bool failed(std::size_t index, int result, std::size_t count) {
    bool query = index == count - 3 || index == count - 2;
    return !query && result == 0;
}

int calls(std::FILE* out, const std::string& family, int count) {
    std::vector<Call> all = family == "ZAL" ? QUILVANE_FAMILY(ZAL_) : QUILVANE_FAMILY(VEK_);
    if (family != "VEK" && family != "ZAL") return 2;
    // Two rounds first, so that whatever the library sets up once (and the C
    // run time's buffers) is in place before the first figure.
    for (int round = 0; round < 2; ++round)
        for (Call call : all) call();
    // The measurement's own code must be resident before its first figure too.
    quilvane::bench::residentBytes();
    const long before = quilvane::bench::residentBytes();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t index = static_cast<std::size_t>(i) % all.size();
        if (failed(index, all[index](), all.size())) ++failures;
    }
    // The last round may have stopped with the port open.
    VEK_FechaPorta();
    const long after = quilvane::bench::residentBytes();
    std::fprintf(out, "before=%ld after=%ld calls=%d failed=%d\n", before, after, count, failures);
    return 0;
}

int receipt(std::FILE* out) {
    if (VEK_IniciaPorta(gAddress.c_str()) != 1) return 1;
    // A one-item receipt first: the code and tables every receipt uses are
    // then resident, and what the measured job adds is its own.
    if (VEK_ImprimeSAT("host-sale-1.xml", 'F') != 1) return 1;
    quilvane::bench::peakResidentBytes();
    quilvane::bench::residentBytes();
    const long before = quilvane::bench::residentBytes();
    quilvane::bench::resetPeakResident();
    if (VEK_ImprimeSAT("host-sale-500.xml", 'F') != 1) return 1;
    const long peak = quilvane::bench::peakResidentBytes();
    struct stat file {};
    if (::stat("impressao_danfe_sat.bin", &file) != 0) return 1;
    VEK_FechaPorta();
    std::fprintf(out, "before=%ld peak=%ld file=%ld\n", before, peak,
                 static_cast<long>(file.st_size));
    return 0;
}

// The largest image the library accepts, printed once: the peak resident
// size against the size before it.
int bitmap(std::FILE* out) {
    if (VEK_IniciaPorta(gAddress.c_str()) != 1) return 1;
    // A small image first: the decoder's code and tables are then resident.
    if (VEK_ImprimeBitmap("host-logo.png") != 1) return 1;
    quilvane::bench::peakResidentBytes();
    quilvane::bench::residentBytes();
    const long before = quilvane::bench::residentBytes();
    quilvane::bench::resetPeakResident();
    if (VEK_ImprimeBitmap("host-largest.png") != 1) return 1;
    const long peak = quilvane::bench::peakResidentBytes();
    VEK_FechaPorta();
    std::fprintf(out, "before=%ld peak=%ld\n", before, peak);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::fflush(stdout);
    std::FILE* out = ::fdopen(::dup(1), "w");
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::close(devnull);

    LoopbackPrinter printer;
    if (!printer.listening()) return 1;
    gAddress = printer.address();

    std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "receipt") result = receipt(out);
    if (mode == "bitmap") result = bitmap(out);
    if (mode == "calls" && argc > 2)
        result = calls(out, argv[2], argc > 3 ? std::atoi(argv[3]) : 10000);
    if (result == 2)
        std::fprintf(stderr, "usage: quilvane-bench-host receipt | bitmap | calls VEK|ZAL\n");
    std::fclose(out);
    return result;
}
