#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Writes the example NFC-e documents of this folder for the fictional bakery
"Pão Dourado" of Campinas: an authorised sale, a document of the homologation
environment and a document issued in contingency, not yet authorised.

    python3 examples/make_nfce.py      (rewrites examples/nfce/*.xml)

The documents follow the layout of NF-e 4.00 model 65: the access key with its
check digit, item values that add up to the totals, payments that cover the
total with change, the QR code text of version 2. They are not signed: the
digest, the signature and the QR code hash are made-up values of the right
shapes. Only the Python standard library is used.
"""

import hashlib
import os
from xml.dom import minidom
from decimal import ROUND_HALF_UP, Decimal
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
NAMESPACE = "http://www.portalfiscal.inf.br/nfe"
SHOP_CNPJ = "31857429000123"


def key_check_digit(digits43):
    """The modulo 11 check digit of an access key, weights 2 to 9 from the right."""
    total = sum(int(d) * (2 + i % 8) for i, d in enumerate(reversed(digits43)))
    rest = total % 11
    return "0" if rest < 2 else str(11 - rest)


def access_key(year_month, number, emission, code):
    body = "35" + year_month + SHOP_CNPJ + "65" + "001" + f"{number:09d}" + emission + code
    return body + key_check_digit(body)


def money(value):
    return f"{Decimal(value):.2f}"


def element(name, value):
    return f"<{name}>{escape(value)}</{name}>"


def made_up_hash(text, length=40):
    return hashlib.sha1(text.encode()).hexdigest().upper()[:length]


def item(number, code, ean, description, ncm, quantity, unit, unit_price, discount=None,
         other=None):
    total = (Decimal(quantity) * Decimal(unit_price)).quantize(Decimal("0.01"), ROUND_HALF_UP)
    prod = (element("cProd", code) + element("cEAN", ean) + element("xProd", description) +
            element("NCM", ncm) + element("CFOP", "5102") + element("uCom", unit) +
            element("qCom", f"{Decimal(quantity):.4f}") +
            element("vUnCom", f"{Decimal(unit_price):.10f}") + element("vProd", money(total)) +
            element("cEANTrib", ean) + element("uTrib", unit) +
            element("qTrib", f"{Decimal(quantity):.4f}") +
            element("vUnTrib", f"{Decimal(unit_price):.10f}"))
    if discount:
        prod += element("vDesc", money(discount))
    if other:
        prod += element("vOutro", money(other))
    prod += element("indTot", "1")
    taxes = ("<imposto>" + element("vTotTrib", money(total * Decimal("0.1825"))) +
             "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
             "<PIS><PISNT><CST>07</CST></PISNT></PIS>"
             "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto>")
    return {
        "xml": f'<det nItem="{number}"><prod>{prod}</prod>{taxes}</det>',
        "total": total,
        "discount": Decimal(discount or 0),
        "other": Decimal(other or 0),
        "taxes": (total * Decimal("0.1825")).quantize(Decimal("0.01"), ROUND_HALF_UP),
    }


def document(name, number, when, environment, emission, items, payments, change, consumer,
             message, authorised):
    key = access_key("2612", number, emission, f"{number * 7919 % 100000000:08d}")
    gross = sum(i["total"] for i in items)
    discount = sum(i["discount"] for i in items)
    other = sum(i["other"] for i in items)
    taxes = sum(i["taxes"] for i in items)
    payable = gross - discount + other
    paid = sum(Decimal(v) for _, v in payments)
    assert paid - Decimal(change) == payable, (name, paid, change, payable)

    ide = (element("cUF", "35") + element("cNF", key[35:43]) + element("natOp", "VENDA") +
           element("mod", "65") + element("serie", "1") + element("nNF", str(number)) +
           element("dhEmi", when) + element("tpNF", "1") + element("idDest", "1") +
           element("cMunFG", "3509502") + element("tpImp", "4") + element("tpEmis", emission) +
           element("cDV", key[-1]) + element("tpAmb", environment) + element("finNFe", "1") +
           element("indFinal", "1") + element("indPres", "1") + element("procEmi", "0") +
           element("verProc", "quilvane-exemplos 1.0"))
    if emission != "1":
        ide += element("dhCont", when) + element("xJust", "Sem comunicação com a SEFAZ no momento da venda")
    emit = ("<emit>" + element("CNPJ", SHOP_CNPJ) +
            element("xNome", "PADARIA E CONFEITARIA PÃO DOURADO LTDA") +
            element("xFant", "PÃO DOURADO") + "<enderEmit>" +
            element("xLgr", "RUA DA CONCEIÇÃO") + element("nro", "1250") +
            element("xCpl", "LOJA 2") + element("xBairro", "CENTRO") +
            element("cMun", "3509502") + element("xMun", "CAMPINAS") + element("UF", "SP") +
            element("CEP", "13010050") + element("cPais", "1058") + element("xPais", "BRASIL") +
            "</enderEmit>" + element("IE", "244381957113") + element("CRT", "1") + "</emit>")
    dest = ""
    if consumer:
        kind, number_text, full_name = consumer
        dest = "<dest>" + element(kind, number_text)
        if full_name:
            dest += element("xNome", full_name)
        dest += element("indIEDest", "9") + "</dest>"
    total = ("<total><ICMSTot>" + element("vBC", "0.00") + element("vICMS", "0.00") +
             element("vICMSDeson", "0.00") + element("vFCP", "0.00") + element("vBCST", "0.00") +
             element("vST", "0.00") + element("vFCPST", "0.00") + element("vFCPSTRet", "0.00") +
             element("vProd", money(gross)) + element("vFrete", "0.00") +
             element("vSeg", "0.00") + element("vDesc", money(discount)) +
             element("vII", "0.00") + element("vIPI", "0.00") + element("vIPIDevol", "0.00") +
             element("vPIS", "0.00") + element("vCOFINS", "0.00") +
             element("vOutro", money(other)) + element("vNF", money(payable)) +
             element("vTotTrib", money(taxes)) + "</ICMSTot></total>")
    transp = "<transp><modFrete>9</modFrete></transp>"
    if environment == "2" and number % 2 == 0:
        # The layout before detPag: one pag for each payment.
        pag = "".join("<pag>" + element("tPag", code) + element("vPag", money(value)) + "</pag>"
                      for code, value in payments)
    else:
        pag = "<pag>" + "".join(
            "<detPag>" + element("tPag", code) + element("vPag", money(value)) + "</detPag>"
            for code, value in payments)
        if Decimal(change) > 0:
            pag += element("vTroco", money(change))
        pag += "</pag>"
    adic = "<infAdic>" + element("infCpl", message) + "</infAdic>" if message else ""
    inf = (f'<infNFe versao="4.00" Id="NFe{key}"><ide>{ide}</ide>{emit}{dest}' +
           "".join(i["xml"] for i in items) + total + transp + pag + adic + "</infNFe>")

    host = "homologacao.nfce" if environment == "2" else "nfce"
    if emission == "1":
        qr_fields = [key, "2", environment, "1"]
    else:
        day = when[8:10]
        qr_fields = [key, "2", environment, day, money(payable),
                     made_up_hash("digest" + key).lower(), "1"]
    qr = (f"https://www.{host}.fazenda.sp.gov.br/qrcode?p=" + "|".join(qr_fields) + "|" +
          made_up_hash("csc" + key))
    supl = ("<infNFeSupl><qrCode><![CDATA[" + qr + "]]></qrCode>" +
            element("urlChave", f"https://www.{host}.fazenda.sp.gov.br/consulta") +
            "</infNFeSupl>")
    digest = made_up_hash("value" + key, 28) + "="
    signature = (
        '<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>'
        '<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>'
        '<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>'
        f'<Reference URI="#NFe{key}"><DigestValue>{digest}</DigestValue></Reference>'
        f"</SignedInfo><SignatureValue>{made_up_hash('signature' + key)}</SignatureValue>"
        "</Signature>")
    nfe = f'<NFe xmlns="{NAMESPACE}">{inf}{supl}{signature}</NFe>'
    if authorised:
        received = when[:11] + f"{(int(when[11:13]) + 0):02d}" + when[13:16] + ":59" + when[19:]
        prot = (f'<protNFe versao="4.00"><infProt>' + element("tpAmb", environment) +
                element("verAplic", "SP_NFCE_PL_009_V400") + element("chNFe", key) +
                element("dhRecbto", received) +
                element("nProt", f"13526{number:010d}") + element("digVal", digest) +
                element("cStat", "100") + element("xMotivo", "Autorizado o uso da NF-e") +
                "</infProt></protNFe>")
        text = f'<nfeProc versao="4.00" xmlns="{NAMESPACE}">{nfe}{prot}</nfeProc>'
    else:
        text = nfe
    pretty = minidom.parseString(text).toprettyxml(indent="  ", encoding="UTF-8").decode()
    with open(os.path.join(HERE, "nfce", name), "w", encoding="utf-8", newline="\n") as out:
        out.write(pretty)


def main():
    os.makedirs(os.path.join(HERE, "nfce"), exist_ok=True)
    sale_items = [
        item(1, "1001", "7891000100103", "PÃO FRANCÊS", "19059090", "0.750", "KG", "18.90"),
        item(2, "2040", "7896004000015", "CAFÉ TORRADO E MOÍDO 500G", "09012100", "2", "UN",
             "21.45", discount="2.00"),
        item(3, "3107", "7891910000197", "LEITE INTEGRAL 1L", "04012010", "6", "UN", "5.49"),
        item(4, "4015", "7898080640017", "BOLO DE CENOURA COM COBERTURA DE CHOCOLATE MEIO AMARGO",
             "19052090", "1", "UN", "32.00", other="3.50"),
        item(5, "5002", "7891000315507", "REQUEIJÃO CREMOSO 200G", "04069090", "3", "UN", "8.79",
             discount="1.37"),
    ]
    # 14.18 + 42.90 - 2.00 + 32.94 + 32.00 + 3.50 + 26.37 - 1.37 = 148.52
    document("sale.xml", 4821, "2026-12-15T10:42:17-03:00", "1", "1", sale_items,
             [("01", "50.00"), ("03", "60.00"), ("17", "40.00")], "1.48",
             ("CPF", "41258736900", "MARIA DA CONCEIÇÃO SOUZA"),
             "Obrigado pela preferência! Troca de produtos somente com a apresentação deste "
             "documento, em até 7 dias. Encomendas de bolos e tortas pelo telefone "
             "(19) 3232-1250.", True)
    document("homologation.xml", 12, "2026-12-16T08:05:40-03:00", "2", "1", [
        item(1, "9999", "SEM GTIN",
             "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "19059090",
             "1", "UN", "4.50"),
        item(2, "1001", "7891000100103", "PÃO FRANCÊS", "19059090", "0.250", "KG", "18.90"),
    ], [("04", "9.23")], "0.00", ("CNPJ", "19765432000111", "CAFÉ DA ESQUINA LTDA"), "", True)
    document("contingency.xml", 4822, "2026-12-15T11:03:09-03:00", "1", "9", [
        item(1, "2040", "7896004000015", "CAFÉ TORRADO E MOÍDO 500G", "09012100", "1", "UN",
             "21.45"),
        item(2, "6001", "7891000055120", "ÁGUA MINERAL 500ML", "22011000", "2", "UN", "2.75"),
    ], [("01", "30.00")], "3.05", None, "Emitida em contingência off-line.", False)


if __name__ == "__main__":
    main()
