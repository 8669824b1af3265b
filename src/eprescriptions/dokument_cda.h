// The national e-prescription document of one drug (HL7 CDA, plCdaDrugPrescription): built from the
// values of recepta_dane.h, which kontrola_recepty.h has checked first.
#pragma once

#include "eprescriptions/recepta_dane.h"
#include "eprescriptions/xml_drzewo.h"

namespace kalvora::eprescriptions
{

// The processing instruction the platform expects before the root; the signature covers it.
inline constexpr const char *instrukcjaStylu = "href=\"CDA_PL_IG_1.3.1.xsl\" type=\"text/xsl\"";

// The unsigned document as a tree (for signing) and as the bytes written to a file.
XmlDoc zbuduj_dokument(const DaneRecepty &dane);
QByteArray dokument_cda(const DaneRecepty &dane);

// The id of the document in the practice's root: "<OID>.2.1" with the document number as extension.
QString korzen_dokumentow(const Podmiot &podmiot);

} // namespace kalvora::eprescriptions
