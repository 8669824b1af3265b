// The national cancellation document of an issued e-prescription (HL7 CDA, plCdaNullification): it
// names the cancelled document (plCdaNullificationRelatedDocument: its id, its set and version), is the
// next version in the same set, repeats the cancelled document's patient, author, custodian and
// legal authenticator, and carries the reason in a section a person reads
// (plCdaNullificationComponent).
#pragma once

#include "eprescriptions/xml_drzewo.h"

#include <QDateTime>
#include <QString>

namespace kalvora::eprescriptions
{

struct DaneAnulowania {
    qint64 numerDokumentu = 0; // the cancellation document's own number, from the practice's counter
    QString powod;
    QDateTime czas;
};

// Built from the prescription document as it was signed and stored; null with the reason in `blad`
// when those bytes are not such a document.
XmlDoc zbuduj_dokument_anulowania(const QByteArray &recepta, const DaneAnulowania &dane, QString *blad);

} // namespace kalvora::eprescriptions
