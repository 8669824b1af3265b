// Issuing a visit's e-prescriptions: every drug's document checked, built, validated, signed and stored
// in one transaction (all of them or none), then the visit's waiting documents sent as one package and
// the answer's keys and code stored. A document that could not be sent waits ("oczekuje na wysłanie")
// and goes with the next try or the next login.
#pragma once

#include "eprescriptions/certyfikat.h"
#include "eprescriptions/usluga_recept.h"
#include "eprescriptions/ustawienia_recepty.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kalvora::db
{
class Connection;
class Transaction;
} // namespace kalvora::db

namespace kalvora::eprescriptions
{

// The states of E_RECEPTA.STAN.
inline constexpr const char *stanOczekuje = "PODPISANA";
inline constexpr const char *stanWyslana = "WYSLANA";
inline constexpr const char *stanAnulowana = "ANULOWANA";
// What the window shows for a signed document the service has not yet taken.
inline constexpr const char *opisOczekuje = "oczekuje na wysłanie";

struct WynikPodpisania {
    bool zapisano = false;
    QString blad; // the first refusal, naming the drug and the field
    int ile = 0;
};

// The drugs `leki` of the visit (ID_WIZYTA_LEKI): refused as a whole when one has a fault, a drug
// already on an e-prescription or a printed one, or the schema (when the settings name it) refuses a
// document.
WynikPodpisania podpisz_i_zapisz(db::Connection &baza, int idWizyty, const QList<int> &leki,
                                 const Certyfikat &lekarza, const UstawieniaRecepty &ustawienia,
                                 const QDateTime &teraz);

// Sends the visit's waiting documents as one package; on success each gets its key, the package key
// and the access code and the state WYSLANA. On a failure nothing changes.
WynikWysylki wyslij_oczekujace(db::Connection &baza, int idWizyty, const Certyfikat &podmiotu,
                               const UstawieniaRecepty &ustawienia);

// Who calls the service for the visit: the practice and the visit's doctor as they are now.
KontekstWywolania kontekst_wizyty(db::Transaction &t, int idWizyty);

// The visits that have documents waiting, oldest first.
QList<int> wizyty_z_oczekujacymi(db::Connection &baza);

} // namespace kalvora::eprescriptions
