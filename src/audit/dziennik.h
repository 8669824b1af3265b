// Reading the access and change log: both logs of one patient (or of every patient) in time order,
// narrowed to a member of staff and a span of days.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace kalvora::db
{
class Transaction;
}

namespace kalvora::audit
{

struct FiltrDziennika {
    int idPacjenta = 0;  // 0: every patient (and the staff changes, which belong to none)
    QString pesel;       // not empty: the patients with this PESEL
    int idPersonelu = 0; // 0: whoever; -1: writes made without a logged-in member of staff
    QDate od;            // invalid: from the first entry
    QDate do_;           // invalid: to the last; the day itself is included
};

struct WpisDziennika {
    QDateTime czas;
    bool zmiana = false; // a change of a row; otherwise a read
    int idPersonelu = 0; // 0: not known
    QString osoba;       // "NAZWISKO IMIE (login)", or "nieznana"
    QString stanowisko;
    QString adres; // the client's address as the engine saw it; empty for a local file
    int idPacjenta = 0;
    QString pesel;
    QString pacjent; // "NAZWISKO IMIE"
    // A change: "Dodanie", "Zmiana" or "Usunięcie", the table and its key, the columns that changed and
    // their values before. A read: what was read ("Karta pacjenta", ...) and its details.
    QString co;
    QString tabela;
    int klucz = 0;
    QString kolumny;
    QString stare;
};

// The entries the filter selects, oldest first (then in the order they were written). Errors escape.
std::vector<WpisDziennika> czytaj_dziennik(db::Transaction &transaction, const FiltrDziennika &filtr);

// "Dodanie", "Zmiana", "Usunięcie" for the log's I, U, D.
QString nazwa_operacji(const QString &kod);

} // namespace kalvora::audit
