// The prescription service (ObslugaRecepty, v20170510): "zapis pakietu recept", the visit's signed
// documents in one package, and "zapis dokumentu anulowania recepty"; SOAP over HTTPS with the
// practice's client certificate, the call context header and the body signed by WS-Security with the
// same certificate; and the answer read back into the package's key and code and each prescription's
// key, or a Polish reason.
#pragma once

#include "eprescriptions/certyfikat.h"
#include "eprescriptions/ustawienia_recepty.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace kalvora::eprescriptions
{

// Who calls: the practice, its place of work and the doctor, as the service's call context names them.
struct KontekstWywolania {
    QString ksiegaRejestrowa; // the practice (kod resortowy part I)
    QString kodCzescVII;      // the place of work (part VII)
    QString npwz;
    QString zawod; // LEK ... POL
};

struct WynikWysylki {
    bool zapisany = false;
    // The service could not be reached or did not answer in time: the documents wait to be sent again.
    bool doPonowienia = false;
    QString blad;
    QString kluczPakietu;
    QString kodDostepu;              // the package code's four digits
    QMap<int, QString> kluczeRecept; // position in the package (1 ...) → the prescription's key
};

// The request as it goes out (for the test service and the log of an exchange, never with a secret).
QByteArray koperta_zapisu_pakietu(const QList<QByteArray> &dokumenty, const KontekstWywolania &kontekst,
                                  const Certyfikat &certyfikat, QString *blad);

// One exchange, blocking until the settings' deadline.
WynikWysylki wyslij_pakiet(const QList<QByteArray> &dokumenty, const KontekstWywolania &kontekst,
                           const Certyfikat &certyfikat, const UstawieniaRecepty &ustawienia);

// The answer of the service (a document, a fault of wyjatki.xsd, or anything else) read into a result.
WynikWysylki czytaj_odpowiedz_zapisu(long status, const QByteArray &odpowiedz, int ileDokumentow);

// "zapis dokumentu anulowania recepty": the signed cancellation document of the prescription with that
// key, in the same envelope, context and WS-Security as the package. `zapisany` when the service took
// it; no keys come back.
QByteArray koperta_anulowania(const QString &kluczRecepty, const QByteArray &dokument,
                              const KontekstWywolania &kontekst, const Certyfikat &certyfikat, QString *blad);
WynikWysylki wyslij_anulowanie(const QString &kluczRecepty, const QByteArray &dokument,
                               const KontekstWywolania &kontekst, const Certyfikat &certyfikat,
                               const UstawieniaRecepty &ustawienia);
WynikWysylki czytaj_odpowiedz_anulowania(long status, const QByteArray &odpowiedz);

} // namespace kalvora::eprescriptions
