// The doctor's signature of a document: XAdES-BES, enveloped, the ds:Signature the last child of the
// root, over the whole document with its processing instructions (so the stylesheet instruction is
// covered), RSA or EC with SHA-256, the signing certificate in KeyInfo and in the signed properties.
#pragma once

#include "eprescriptions/certyfikat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <libxml/tree.h>

namespace kalvora::eprescriptions
{

inline constexpr const char *nsXades = "http://uri.etsi.org/01903/v1.3.2#";

// Signs the tree in place; false with the reason in `blad`.
bool podpisz_dokument(xmlDoc *doc, const Certyfikat &certyfikat, const QDateTime &czas, QString *blad);

// The library's own start, once per process (also for the service's signatures).
void przygotuj_xmlsec();

} // namespace kalvora::eprescriptions
