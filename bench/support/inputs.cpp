// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inputs.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quilvane::bench {
namespace {

// A small fixed-seed generator: the same inputs on every run.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed ? seed : 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t state_;
};

void putBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void pngChunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBig32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                   static_cast<uInt>(body.size()))));
}

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The pixel at (x, y): a ramp at the top, then lines of dark glyph blocks on
// white, then a soft gradient with noise.
void pixel(int x, int y, int width, int height, Random& noise, unsigned char* rgb) {
    int grey;
    if (y < height / 8) {
        grey = x * 255 / (width - 1);
    } else if (y < height * 3 / 4) {
        int line = y / 30, row = y % 30, column = x / 12, dot = x % 12;
        // A glyph cell is dark on most of its 10 x 20 inner dots; some cells
        // are blank, as between words.
        bool cell = ((line * 131 + column * 71) % 7) != 0;
        bool inner =
            row >= 5 && row < 25 && dot >= 1 && dot < 11 && ((row + dot + column) % 3) != 0;
        grey = cell && inner ? 20 : 250;
    } else {
        grey = (x + y) * 255 / (width + height) + noise.below(17) - 8;
    }
    grey = grey < 0 ? 0 : grey > 255 ? 255 : grey;
    rgb[0] = static_cast<unsigned char>(grey);
    rgb[1] = static_cast<unsigned char>(grey * 7 / 8);
    rgb[2] = static_cast<unsigned char>(255 - (255 - grey) * 15 / 16);
}

std::string twoDecimals(long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
    return text;
}

std::string digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random.below(10)));
    return text;
}

std::string base64Text(Random& random, int count) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(kAlphabet[random.below(64)]);
    return text;
}

// The 44 digits of an access key: state, year and month, issuer CNPJ,
// model, SAT serial, document number, random code and a modulo-11 digit.
std::string accessKey(const std::string& yearMonth, const std::string& serial,
                      const std::string& number, const std::string& code) {
    std::string key = "35" + yearMonth + "11222333000181" + "59" + serial + number + code;
    int sum = 0, weight = 2;
    for (auto c = key.rbegin(); c != key.rend(); ++c) {
        sum += (*c - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    int check = 11 - sum % 11;
    key.push_back(static_cast<char>('0' + (check >= 10 ? 0 : check)));
    return key;
}

const char* const kProducts[] = {
    "CAFÉ TORRADO E MOÍDO 500G", "AÇÚCAR CRISTAL 1KG",       "PÃO DE FORMA INTEGRAL 450G",
    "LEITE UHT INTEGRAL 1L",     "ARROZ TIPO 1 5KG",         "FEIJÃO CARIOCA 1KG",
    "SABÃO EM PÓ 1KG",           "BISCOITO ÁGUA E SAL 200G", "MAÇÃ FUJI KG",
    "DETERGENTE LÍQUIDO 500ML",  "ÓLEO DE SOJA 900ML",       "MACARRÃO ESPAGUETE 500G",
};

const char kSignature[] =
    "  <Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\n"
    "    <SignedInfo>\n"
    "      <CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\n"
    "      <SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>\n"
    "      <Reference URI=\"#CFe\">\n"
    "        <Transforms>\n"
    "          <Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>\n"
    "          <Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\n"
    "        </Transforms>\n"
    "        <DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>\n"
    "        <DigestValue>";

constexpr const char* kSerial = "900012345";
constexpr const char* kSaleNumber = "004321";

std::string saleKey() {
    return accessKey("2612", kSerial, kSaleNumber, "246813");
}

void signature(std::ostringstream& xml, Random& random) {
    xml << kSignature << base64Text(random, 43) << "=</DigestValue>\n"
        << "      </Reference>\n    </SignedInfo>\n"
        << "    <SignatureValue>" << base64Text(random, 342) << "==</SignatureValue>\n"
        << "    <KeyInfo><X509Data><X509Certificate>" << base64Text(random, 2000)
        << "</X509Certificate></X509Data></KeyInfo>\n  </Signature>\n";
}

void issuer(std::ostringstream& xml) {
    xml << "    <emit>\n"
        << "      <CNPJ>11222333000181</CNPJ>\n"
        << "      <xNome>MERCADO EXEMPLO DE BENCHMARK LTDA</xNome>\n"
        << "      <xFant>MERCADO EXEMPLO</xFant>\n"
        << "      <enderEmit>\n"
        << "        <xLgr>AVENIDA DAS MEDIDAS</xLgr>\n"
        << "        <nro>1152</nro>\n"
        << "        <xBairro>CENTRO</xBairro>\n"
        << "        <xMun>SAO PAULO</xMun>\n"
        << "        <CEP>01001000</CEP>\n"
        << "      </enderEmit>\n"
        << "      <IE>111222333444</IE>\n"
        << "      <IM>98765</IM>\n"
        << "      <cRegTrib>3</cRegTrib>\n"
        << "      <indRatISSQN>N</indRatISSQN>\n"
        << "    </emit>\n";
}

}  // namespace

std::vector<char> patternBytes(std::size_t count) {
    Random random(0x5eed);
    std::vector<char> bytes(count);
    for (char& b : bytes) b = static_cast<char>(random.next() >> 56);
    return bytes;
}

bool writePng(const std::string& path, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(height));
    std::vector<unsigned char> previous(stride, 0), current(stride);
    Random noise(42);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixel(x, y, width, height, noise, &current[x * 3]);
        unsigned char* out = &raw[(stride + 1) * static_cast<std::size_t>(y)];
        const int filter = y % 5;
        out[0] = static_cast<unsigned char>(filter);
        for (std::size_t i = 0; i < stride; ++i) {
            int a = i >= 3 ? current[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
            int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth(a, b, c)
                                          : 0;
            out[1 + i] = static_cast<unsigned char>(current[i] - predicted);
        }
        previous.swap(current);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no interlace
    pngChunk(png, "IHDR", header);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", "");
    return writeFile(path, png);
}

std::string taggedText(std::size_t bytes) {
    Random random(7);
    std::string text;
    text.reserve(bytes + 256);
    int line = 0;
    while (text.size() < bytes) {
        char item[160];
        const char* product = kProducts[line % (sizeof kProducts / sizeof *kProducts)];
        switch (line % 40) {
            case 0:
                text +=
                    "<ce><da>MERCADO EXEMPLO</da></ce><ce><c>AVENIDA DAS MEDIDAS, 1152</c></ce><n>";
                break;
            case 1:
                text +=
                    "<b>CUPOM NAO FISCAL</b><I>------------------------------------------------<I>";
                break;
            case 38:
                text += "<ad><b>TOTAL R$   1.234,56</b></ad><s>Obrigado pela preferencia</s><I>";
                break;
            case 39:
                text += line % 200 == 199 ? "<ce><ean13>789012345678</ean13></ce><gui>"
                                          : "<ce><xl>*</xl></ce><I>";
                break;
            default:
                std::snprintf(item, sizeof item,
                              "%03d %s<I><c>%10d UN x %8d,%02d F %10d,%02d</c><n><I>",
                              line % 999 + 1, product, random.below(20) + 1, random.below(200),
                              random.below(100), random.below(2000), random.below(100));
                text += item;
        }
        ++line;
    }
    return text;
}

std::string saleXml(int items) {
    Random random(static_cast<std::uint64_t>(items) * 977 + 3);
    std::ostringstream xml;
    const std::string key = saleKey();
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFe>\n"
        << "  <infCFe Id=\"CFe" << key
        << "\" versao=\"0.08\" versaoDadosEnt=\"0.08\" versaoSB=\"010300\">\n"
        << "    <ide>\n"
        << "      <cUF>35</cUF>\n      <cNF>246813</cNF>\n      <mod>59</mod>\n"
        << "      <nserieSAT>" << kSerial << "</nserieSAT>\n"
        << "      <nCFe>" << kSaleNumber << "</nCFe>\n"
        << "      <dEmi>20261222</dEmi>\n      <hEmi>154523</hEmi>\n"
        << "      <cDV>" << key.back() << "</cDV>\n      <tpAmb>2</tpAmb>\n"
        << "      <CNPJ>16716114000172</CNPJ>\n"
        << "      <signAC>" << base64Text(random, 344) << "</signAC>\n"
        << "      <assinaturaQRCODE>" << base64Text(random, 342) << "==</assinaturaQRCODE>\n"
        << "      <numeroCaixa>007</numeroCaixa>\n"
        << "    </ide>\n";
    issuer(xml);
    xml << "    <dest>\n      <CPF>12345678909</CPF>\n    </dest>\n";

    long gross = 0, discounts = 0, taxes = 0;
    for (int n = 1; n <= items; ++n) {
        const long quantity = 1 + random.below(5);
        const long unit = 99 + random.below(4900);
        const long value = quantity * unit;
        const long discount = n % 10 == 0 ? value / 20 : 0;
        const long tax = (value - discount) * 18 / 100;
        gross += value;
        discounts += discount;
        taxes += tax;
        xml << "    <det nItem=\"" << n << "\">\n"
            << "      <prod>\n"
            << "        <cProd>" << 7891000000000L + n * 37L << "</cProd>\n"
            << "        <cEAN>" << 7891000000000L + n * 37L << "</cEAN>\n"
            << "        <xProd>" << kProducts[n % (sizeof kProducts / sizeof *kProducts)]
            << "</xProd>\n"
            << "        <NCM>" << digits(random, 8) << "</NCM>\n"
            << "        <CFOP>5102</CFOP>\n"
            << "        <uCom>UN</uCom>\n"
            << "        <qCom>" << quantity << ".0000</qCom>\n"
            << "        <vUnCom>" << twoDecimals(unit) << "</vUnCom>\n"
            << "        <vProd>" << twoDecimals(value) << "</vProd>\n"
            << "        <indRegra>A</indRegra>\n";
        if (discount) xml << "        <vDesc>" << twoDecimals(discount) << "</vDesc>\n";
        xml << "        <vItem>" << twoDecimals(value - discount) << "</vItem>\n"
            << "      </prod>\n"
            << "      <imposto>\n"
            << "        <vItem12741>" << twoDecimals(tax * 2) << "</vItem12741>\n"
            << "        <ICMS>\n          <ICMS00>\n            <Orig>0</Orig>\n"
            << "            <CST>00</CST>\n            <pICMS>18.00</pICMS>\n"
            << "            <vICMS>" << twoDecimals(tax) << "</vICMS>\n"
            << "          </ICMS00>\n        </ICMS>\n"
            << "        <PIS>\n          <PISNT>\n            <CST>04</CST>\n"
            << "          </PISNT>\n        </PIS>\n"
            << "        <COFINS>\n          <COFINSNT>\n            <CST>04</CST>\n"
            << "          </COFINSNT>\n        </COFINS>\n"
            << "      </imposto>\n"
            << "    </det>\n";
    }
    const long total = gross - discounts;
    const long cash = total / 3, card = total - cash, change = 1000 - cash % 1000;
    xml << "    <total>\n"
        << "      <ICMSTot>\n"
        << "        <vICMS>" << twoDecimals(taxes) << "</vICMS>\n"
        << "        <vProd>" << twoDecimals(gross) << "</vProd>\n"
        << "        <vDesc>" << twoDecimals(discounts) << "</vDesc>\n"
        << "        <vPIS>0.00</vPIS>\n        <vCOFINS>0.00</vCOFINS>\n"
        << "        <vPISST>0.00</vPISST>\n        <vCOFINSST>0.00</vCOFINSST>\n"
        << "        <vOutro>0.00</vOutro>\n"
        << "      </ICMSTot>\n"
        << "      <vCFe>" << twoDecimals(total) << "</vCFe>\n"
        << "      <vCFeLei12741>" << twoDecimals(taxes * 2) << "</vCFeLei12741>\n"
        << "    </total>\n"
        << "    <pgto>\n"
        << "      <MP>\n        <cMP>01</cMP>\n        <vMP>" << twoDecimals(cash + change)
        << "</vMP>\n      </MP>\n"
        << "      <MP>\n        <cMP>03</cMP>\n        <vMP>" << twoDecimals(card / 2)
        << "</vMP>\n      </MP>\n"
        << "      <MP>\n        <cMP>10</cMP>\n        <vMP>" << twoDecimals(card - card / 2)
        << "</vMP>\n      </MP>\n"
        << "      <vTroco>" << twoDecimals(change) << "</vTroco>\n"
        << "    </pgto>\n"
        << "    <infAdic>\n"
        << "      <infCpl>Trocas em ate 7 dias com este cupom. Caixa 007, operador 12. "
           "Volte sempre ao Mercado Exemplo.</infCpl>\n"
        << "    </infAdic>\n"
        << "  </infCFe>\n";
    signature(xml, random);
    xml << "</CFe>\n";
    return xml.str();
}

std::string cancellationXml() {
    Random random(11);
    std::ostringstream xml;
    const std::string key = accessKey("2612", kSerial, "004322", "135791");
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFeCanc>\n"
        << "  <infCFe Id=\"CFe" << key << "\" chCanc=\"CFe" << saleKey() << "\" versao=\"0.08\">\n"
        << "    <dEmi>20261222</dEmi>\n    <hEmi>154523</hEmi>\n"
        << "    <ide>\n"
        << "      <cUF>35</cUF>\n      <cNF>135791</cNF>\n      <mod>59</mod>\n"
        << "      <nserieSAT>" << kSerial << "</nserieSAT>\n"
        << "      <nCFe>004322</nCFe>\n"
        << "      <dEmi>20261222</dEmi>\n      <hEmi>160102</hEmi>\n"
        << "      <cDV>" << key.back() << "</cDV>\n"
        << "      <CNPJ>16716114000172</CNPJ>\n"
        << "      <signAC>" << base64Text(random, 344) << "</signAC>\n"
        << "      <assinaturaQRCODE>" << base64Text(random, 342) << "==</assinaturaQRCODE>\n"
        << "      <numeroCaixa>007</numeroCaixa>\n"
        << "    </ide>\n";
    issuer(xml);
    xml << "    <dest>\n      <CPF>12345678909</CPF>\n    </dest>\n"
        << "    <total>\n      <vCFe>1234.56</vCFe>\n    </total>\n"
        << "    <infAdic>\n      <obsFisco xCampo=\"xCampo1\">\n"
        << "        <xTexto>xTexto1</xTexto>\n      </obsFisco>\n    </infAdic>\n"
        << "  </infCFe>\n";
    signature(xml, random);
    xml << "</CFeCanc>\n";
    return xml.str();
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out.flush());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quilvane::bench
