#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Writes the example CF-e SAT documents of this folder: a sale, its
cancellation and a sale of 100 items, for the fictional bakery "Pão Dourado".

    python3 examples/make_cfe.py      (rewrites examples/cfe/*.xml)

The documents follow the layout of real CF-e SAT documents: the access key
with its check digit, CNPJ and CPF numbers with theirs, item values that add
up to the totals, payments that cover the total with change. They are not
signed by a SAT unit: the signatures are made-up Base64 of the right sizes.
Only the Python standard library is used.
"""

import base64
import hashlib
import os
from decimal import ROUND_HALF_UP, Decimal
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- Numbers with check digits ------------------------------------------------


def cnpj(base12):
    """A CNPJ from its first 12 digits, with the two check digits."""
    digits = [int(c) for c in base12]
    for weights in ([5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]):
        rest = sum(d * w for d, w in zip(digits, weights)) % 11
        digits.append(0 if rest < 2 else 11 - rest)
    return "".join(map(str, digits))


def cpf(base9):
    """A CPF from its first 9 digits, with the two check digits."""
    digits = [int(c) for c in base9]
    for first in (10, 11):
        total = sum(d * w for d, w in zip(digits, range(first, 1, -1)))
        digits.append(total * 10 % 11 % 10)
    return "".join(map(str, digits))


def access_key(uf, year_month, issuer, serial, number, code):
    """The 44 digits of a CF-e key and its check digit (modulo 11)."""
    key = f"{uf}{year_month}{issuer}59{serial}{number}{code}"
    assert len(key) == 43, key
    total = sum(int(d) * (2 + i % 8) for i, d in enumerate(reversed(key)))
    check = 11 - total % 11
    check = 0 if check >= 10 else check
    return key + str(check), str(check)


def made_up_base64(seed, size):
    """Base64 of size bytes that look random, the same on every run."""
    data = b""
    block = seed.encode()
    while len(data) < size:
        block = hashlib.sha256(block).digest()
        data += block
    return base64.b64encode(data[:size]).decode()


# ---- The shop -----------------------------------------------------------------

ISSUER = cnpj("318574290001")
SOFTWARE_HOUSE = cnpj("197654320001")
CONSUMER_CPF = cpf("412587369")
SAT_SERIAL = "230014567"

EMIT = f"""    <emit>
      <CNPJ>{ISSUER}</CNPJ>
      <xNome>PADARIA E CONFEITARIA PÃO DOURADO LTDA</xNome>
      <xFant>PÃO DOURADO</xFant>
      <enderEmit>
        <xLgr>RUA DA CONCEIÇÃO</xLgr>
        <nro>1250</nro>
        <xBairro>CENTRO</xBairro>
        <xMun>CAMPINAS</xMun>
        <CEP>13010050</CEP>
      </enderEmit>
      <IE>244381957113</IE>
      <IM>3027415</IM>
{{extra}}    </emit>
"""

SALE_EMIT = EMIT.replace(
    "{extra}", "      <cRegTrib>1</cRegTrib>\n      <indRatISSQN>N</indRatISSQN>\n"
)
CANCEL_EMIT = EMIT.replace("{extra}", "")

# (code, EAN or None, description, NCM, unit, quantity, unit price, discount, increase)
SALE_ITEMS = [
    ("7891000100103", "7891000100103", "Café torrado e moido Tradição 500 g", "09012100", "UN",
     "2", "18.90", "3.80", None),
    ("2000001", None, "Pão de queijo", "19059090", "KG", "0.450", "39.90", None, None),
    ("7896005800010", "7896005800010", "Açúcar cristal 1 kg", "17019900", "UN", "1", "5.49",
     None, None),
    ("2000019", None, "Maçã gala", "08081000", "KG", "1.235", "12.90", None, None),
    ("7896006700012", "7896006700012", "Feijão carioca tipo 1 1 kg", "07133319", "UN", "2",
     "8.79", "1.58", None),
    ("7891515901011", "7891515901011", "Requeijão cremoso 200 g", "04069000", "UN", "1", "9.99",
     None, None),
    ("2000027", None, "Torta de limão (embalagem presente)", "19059090", "UN", "1", "24.00",
     None, "3.00"),
    ("7894900011517", "7894900011517", "Suco de maçã integral 1 L", "20097900", "UN", "3",
     "6.50", None, None),
]

CENT = Decimal("0.01")


def money(value):
    return str(Decimal(value).quantize(CENT, ROUND_HALF_UP))


def item_xml(number, item):
    code, ean, name, ncm, unit, quantity, price, discount, increase = item
    gross = (Decimal(quantity) * Decimal(price)).quantize(CENT, ROUND_HALF_UP)
    value = gross - Decimal(discount or 0) + Decimal(increase or 0)
    lines = [f'    <det nItem="{number}">', "      <prod>", f"        <cProd>{code}</cProd>"]
    if ean:
        lines.append(f"        <cEAN>{ean}</cEAN>")
    lines += [
        f"        <xProd>{escape(name)}</xProd>",
        f"        <NCM>{ncm}</NCM>",
        "        <CFOP>5102</CFOP>",
        f"        <uCom>{unit}</uCom>",
        f"        <qCom>{Decimal(quantity):.4f}</qCom>",
        f"        <vUnCom>{money(price)}</vUnCom>",
        f"        <vProd>{money(gross)}</vProd>",
        "        <indRegra>A</indRegra>",
    ]
    if discount:
        lines.append(f"        <vDesc>{money(discount)}</vDesc>")
    if increase:
        lines.append(f"        <vOutro>{money(increase)}</vOutro>")
    taxes = (value * Decimal("0.1812")).quantize(CENT, ROUND_HALF_UP)
    lines += [
        f"        <vItem>{money(value)}</vItem>",
        "        <vRatDesc>0.00</vRatDesc>",
        "        <vRatAcr>0.00</vRatAcr>",
        "      </prod>",
        "      <imposto>",
        f"        <vItem12741>{money(taxes)}</vItem12741>",
        "        <ICMS>",
        "          <ICMSSN102>",
        "            <Orig>0</Orig>",
        "            <CSOSN>102</CSOSN>",
        "          </ICMSSN102>",
        "        </ICMS>",
        "        <PIS>",
        "          <PISSN>",
        "            <CST>49</CST>",
        "          </PISSN>",
        "        </PIS>",
        "        <COFINS>",
        "          <COFINSSN>",
        "            <CST>49</CST>",
        "          </COFINSSN>",
        "        </COFINS>",
        "      </imposto>",
        "    </det>",
    ]
    return "\n".join(lines) + "\n", gross, Decimal(discount or 0), Decimal(increase or 0), taxes


def signature(reference):
    return f"""  <Signature xmlns="http://www.w3.org/2000/09/xmldsig#">
    <SignedInfo>
      <CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
      <SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>
      <Reference URI="#{reference}">
        <Transforms>
          <Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>
          <Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
        </Transforms>
        <DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>
        <DigestValue>{made_up_base64(reference + "digest", 32)}</DigestValue>
      </Reference>
    </SignedInfo>
    <SignatureValue>{made_up_base64(reference + "signature", 256)}</SignatureValue>
    <KeyInfo>
      <X509Data>
        <X509Certificate>{made_up_base64(reference + "certificate", 192)}</X509Certificate>
      </X509Data>
    </KeyInfo>
  </Signature>
"""


def ide(code, number, date, time, check, sign_seed, with_environment=True):
    environment = "      <tpAmb>1</tpAmb>\n" if with_environment else ""
    return f"""    <ide>
      <cUF>35</cUF>
      <cNF>{code}</cNF>
      <mod>59</mod>
      <nserieSAT>{SAT_SERIAL}</nserieSAT>
      <nCFe>{number}</nCFe>
      <dEmi>{date}</dEmi>
      <hEmi>{time}</hEmi>
      <cDV>{check}</cDV>
{environment}      <CNPJ>{SOFTWARE_HOUSE}</CNPJ>
      <signAC>{made_up_base64("signAC" + ISSUER, 256)}</signAC>
      <assinaturaQRCODE>{made_up_base64(sign_seed, 256)}</assinaturaQRCODE>
      <numeroCaixa>002</numeroCaixa>
    </ide>
"""


def sale(items, number, code, date, time, payments, observations):
    """A sale document; payments are (cMP, amount or None for the rest, cAdmC)."""
    key, check = access_key("35", date[2:6], ISSUER, SAT_SERIAL, number, code)
    key_id = "CFe" + key
    details = ""
    gross = discounts = increases = taxes = Decimal(0)
    for n, item in enumerate(items, start=1):
        text, g, d, i, t = item_xml(n, item)
        details += text
        gross, discounts, increases, taxes = gross + g, discounts + d, increases + i, taxes + t
    total = gross - discounts + increases

    paid = Decimal(0)
    payment_xml = ""
    for method, amount, card in payments:
        value = Decimal(amount) if amount is not None else total - paid
        paid += value
        card_xml = f"\n        <cAdmC>{card}</cAdmC>" if card else ""
        payment_xml += f"""      <MP>
        <cMP>{method}</cMP>
        <vMP>{money(value)}</vMP>{card_xml}
      </MP>
"""
    change = paid - total
    assert change >= 0, "the payments must cover the total"

    document = f"""<?xml version="1.0" encoding="UTF-8"?>
<CFe>
  <infCFe Id="{key_id}" versao="0.08" versaoDadosEnt="0.08" versaoSB="010000">
{ide(code, number, date, time, check, key_id)}{SALE_EMIT}    <dest>
      <CPF>{CONSUMER_CPF}</CPF>
      <xNome>MARIA DA CONCEIÇÃO SOUZA</xNome>
    </dest>
{details}    <total>
      <ICMSTot>
        <vICMS>0.00</vICMS>
        <vProd>{money(gross)}</vProd>
        <vDesc>{money(discounts)}</vDesc>
        <vPIS>0.00</vPIS>
        <vCOFINS>0.00</vCOFINS>
        <vPISST>0.00</vPISST>
        <vCOFINSST>0.00</vCOFINSST>
        <vOutro>{money(increases)}</vOutro>
      </ICMSTot>
      <vCFe>{money(total)}</vCFe>
      <vCFeLei12741>{money(taxes)}</vCFeLei12741>
    </total>
    <pgto>
{payment_xml}      <vTroco>{money(change)}</vTroco>
    </pgto>
    <infAdic>
      <infCpl>{escape(observations)}</infCpl>
    </infAdic>
  </infCFe>
{signature(key_id)}</CFe>
"""
    return document, key_id, total


def cancellation(sale_key, sale_date, sale_time, total, number, code, date, time):
    key, check = access_key("35", date[2:6], ISSUER, SAT_SERIAL, number, code)
    key_id = "CFe" + key
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<CFeCanc>
  <infCFe Id="{key_id}" chCanc="{sale_key}" versao="0.08">
    <dEmi>{sale_date}</dEmi>
    <hEmi>{sale_time}</hEmi>
{ide(code, number, date, time, check, key_id, with_environment=False)}{CANCEL_EMIT}    <dest>
      <CPF>{CONSUMER_CPF}</CPF>
    </dest>
    <total>
      <vCFe>{money(total)}</vCFe>
    </total>
    <infAdic>
      <obsFisco xCampo="xMotivo">
        <xTexto>Cancelamento a pedido do cliente</xTexto>
      </obsFisco>
    </infAdic>
  </infCFe>
{signature(key_id)}</CFeCanc>
"""


# The products of the long sale, in turns.
SHELF = [
    ("Pão de sal", "KG", "0.350", "16.90"),
    ("Café expresso", "UN", "1", "6.50"),
    ("Pão de queijo", "KG", "0.200", "39.90"),
    ("Leite integral 1 L", "UN", "2", "5.29"),
    ("Açúcar refinado 1 kg", "UN", "1", "4.99"),
    ("Maçã fuji", "KG", "0.860", "11.90"),
    ("Manteiga com sal 200 g", "UN", "1", "12.90"),
    ("Presunto cozido fatiado", "KG", "0.150", "49.90"),
    ("Requeijão cremoso 200 g", "UN", "1", "9.99"),
    ("Coxinha de frango", "UN", "4", "7.50"),
]


def long_sale_items(count):
    items = []
    for n in range(count):
        name, unit, quantity, price = SHELF[n % len(SHELF)]
        discount = "0.50" if n % 7 == 3 else None
        items.append((f"{3000001 + n}", None, f"{name} #{n + 1:03d}", "19059090", unit, quantity,
                      price, discount, None))
    return items


def write(name, text):
    path = os.path.join(HERE, "cfe", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    print("wrote", os.path.relpath(path))


def main():
    observations = ("Trocas em até 7 dias com este cupom e a embalagem original. "
                    "Pedido 4821, caixa 02, atendente JOAO. Volte sempre!")
    document, key, total = sale(
        SALE_ITEMS, "004821", "583927", "20261215", "104217",
        [("01", "100.00", None), ("03", "40.00", "004"), ("04", "30.00", "003")], observations)
    write("sale.xml", document)
    write("cancellation.xml",
          cancellation(key, "20261215", "104217", total, "004822", "716204", "20261215", "105903"))
    document, _, _ = sale(
        long_sale_items(100), "004830", "240518", "20261215", "173355",
        [("04", None, "003")], "Encomenda para o cafe da manha da equipe. Retirada no balcao.")
    write("sale-100-items.xml", document)


if __name__ == "__main__":
    main()
