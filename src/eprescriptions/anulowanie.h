// Cancelling an issued e-prescription: the cancellation document built from the stored prescription,
// checked by the schema (when the settings name it), signed by the doctor, sent with the practice's
// certificate, and only once the service has taken it the prescription becomes ANULOWANA with its
// reason, the document's number and the signed document. A refusal, a fault or a time-out leaves the
// prescription issued and nothing stored.
#pragma once

#include "eprescriptions/certyfikat.h"
#include "eprescriptions/usluga_recept.h"
#include "eprescriptions/ustawienia_recepty.h"

#include <QDateTime>
#include <QString>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::eprescriptions
{

// What POWOD_ANULOWANIA holds.
inline constexpr int najdluzszyPowod = 255;

struct WynikAnulowania {
    bool anulowana = false;
    QString blad; // in Polish, for the user
};

// The prescription E_RECEPTA.ID_E_RECEPTA = `idRecepty`; only one the service has taken (WYSLANA) can
// be cancelled, and only with a reason.
WynikAnulowania anuluj_recepte(db::Connection &baza, int idRecepty, const QString &powod,
                               const Certyfikat &lekarza, const Certyfikat &podmiotu,
                               const UstawieniaRecepty &ustawienia, const QDateTime &teraz);

// The refusal of a reason before anything is asked or drawn, empty when it will do.
QString sprawdz_powod(const QString &powod);

} // namespace kalvora::eprescriptions
