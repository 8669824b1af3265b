// The desk's e-prescription settings, section [E-RECEPTA] of setup.ini: the folder of the practice's
// copy of the published schema, the doctor's signing certificate and the practice's client certificate
// (PKCS#12 files; their passwords are asked each time and never kept), the service's address.
#pragma once

#include <QString>

namespace kalvora::eprescriptions
{

struct UstawieniaRecepty {
    QString folderSchematu;    // Schemat: empty, no schema check
    QString certyfikatPodpisu; // CertyfikatPodpisu: the doctor's PKCS#12
    QString certyfikatTls;     // CertyfikatTLS: the practice's PKCS#12 for the service
    QString zaufaneCa;         // ZaufaneCA: the service's certificate authority (PEM), empty for the system's
    QString adresUslugi;       // Adres: the prescription service's HTTPS address; no default
    int limitSekund = 30;      // Limit: the whole exchange's deadline
};

UstawieniaRecepty wczytaj_ustawienia_recepty(const QString &setupIni);
bool zapisz_ustawienia_recepty(const QString &setupIni, const UstawieniaRecepty &u);

} // namespace kalvora::eprescriptions
