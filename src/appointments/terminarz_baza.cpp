/*
 * Reads and writes the appointment book through SQL on the caller's connection. The public
 * functions that take a connection hand a lambda to wOdczycie or wZapisie, which wraps it in one
 * transaction; otworz_rezerwacje fills the caller's data set instead. Rows become Lekarz or
 * Rezerwacja by column position, so the column lists and the converters must change together. A
 * booking is live while ZWOLNIONY is 0; cancelling or moving it writes the row's own key there,
 * which frees the slot and keeps the row. Whether a slot can be taken is learnt from the INSERT
 * itself, whose duplicate-key error becomes Zajety.
 */
#include "appointments/terminarz_baza.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <cstdint>
#include <type_traits>

namespace kalvora::appointments
{

namespace
{

// The engine's codes for a key that is already there.
constexpr std::intptr_t isc_unique_key_violation = 335544665;
// Firebird reports a duplicate in a plain unique index under this code and one in a declared key
// or unique constraint under the other, so termin_zajety accepts either.
constexpr std::intptr_t isc_no_dup = 335544349;

// The order is a contract: rezerwacjaZPol reads these as columns 0 to 11, and kolumnaDnia,
// kolumnaMinuty and kolumnaDlugosci (12 to 14) count on exactly twelve columns coming first. A
// column added here shifts all three.
const QString kolumnyRezerwacji =
    QStringLiteral("ID_TERMINARZ, PERSONEL_ID, POCZATEK, KONIEC, PACJENT_ID, NAZWISKO, IMIE, TELEFON, UWAGI, "
                   "WIZYTA_ID, ZAPISAL_ID, DATA_ZAPISU");

// lekarzZWiersza reads these by position, and every query using them must give PERSONEL the alias
// p.
const QString kolumnyPersonelu = QStringLiteral("p.ID_PERSONEL, p.NAZWA, p.TYTUL, p.IMIE, p.NAZWISKO");

// Reads see what other desks have committed; a write waits briefly for a desk still committing the
// same slot, so that its answer is the rule's, not a lock conflict.
void doOdczytu(db::Transaction &t)
{
    // With rec_version a row that another transaction is changing is read in its last committed
    // version, so a reader neither waits for the writer nor fails because of it.
    t.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
}

void doZapisu(db::Transaction &t)
{
    // The timeout is in seconds. An INSERT that meets another desk's uncommitted row for the same
    // slot waits for that transaction: if it commits, the INSERT fails as a duplicate; if it rolls
    // back, the INSERT goes through.
    t.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                 QStringLiteral("lock_timeout=10")});
}

// Called while wZapisie is handling an exception. A rollback error that escaped from here would
// replace the one being handled, and the caller could no longer tell a taken slot from another
// failure.
void rollbackQuietly(db::Transaction &t)
{
    try {
        if (t.isActive())
            t.rollback();
    } catch (const db::DbError &) {
        // The refusal is the answer; the transaction goes with its object in any case.
    }
}

// Runs `odczyt` in a read transaction of its own and commits; its answer.
template <class Odczyt> auto wOdczycie(db::Connection &baza, Odczyt odczyt)
{
    // `odczyt` has to return finished values, not a statement or anything that still reads from
    // one, because the transaction is committed before the answer reaches the caller.
    db::Transaction t(baza);
    doOdczytu(t);
    t.start();
    auto wynik = odczyt(t);
    t.commit();
    return wynik;
}

// Runs `zapis` in a write transaction of its own and commits what it left active; its answer. A
// failure rolls back and goes on to the caller.
template <class Zapis> auto wZapisie(db::Connection &baza, Zapis zapis)
{
    // `zapis` may end the transaction itself, as przenies does when there is nothing to move; the
    // isActive tests then skip the commit. The commit stands inside the try, so an error it raises
    // is rolled back and rethrown like one from a statement.
    db::Transaction t(baza);
    doZapisu(t);
    t.start();
    try {
        // A void result cannot be held in a variable across the commit, so lambdas without an
        // answer, such as the one in zapisz_godziny, need a branch of their own.
        if constexpr (std::is_void_v<decltype(zapis(t))>) {
            zapis(t);
            if (t.isActive())
                t.commit();
        } else {
            auto wynik = zapis(t);
            if (t.isActive())
                t.commit();
            return wynik;
        }
    } catch (const db::DbError &) {
        rollbackQuietly(t);
        throw;
    }
}

Lekarz lekarzZWiersza(db::Statement &q)
{
    Lekarz l;
    l.id = q.field(0).toInt();
    l.login = q.field(1).toString().trimmed();
    QStringList czesci;
    // Columns 2 to 4 are title, first name and surname. Blank ones are left out before joining, so
    // "lek.", "" and "Nowak" give "lek. Nowak" with a single space.
    for (int i = 2; i <= 4; ++i) {
        const QString s = q.field(i).toString().trimmed();
        if (!s.isEmpty())
            czesci << s;
    }
    l.opis = czesci.join(QLatin1Char(' '));
    return l;
}

// `sql` must select kolumnyPersonelu first and in that order. The list keeps the order of the
// query's rows.
QList<Lekarz> listaPersonelu(db::Connection &baza, const QString &sql)
{
    return wOdczycie(baza, [&](db::Transaction &t) {
        QList<Lekarz> wynik;
        db::Statement q(t, sql);
        q.open();
        while (q.fetch())
            wynik.append(lekarzZWiersza(q));
        return wynik;
    });
}

// A booking from the columns of kolumnyRezerwacji, `pole(k)` giving column k of the row.
template <class Pole> Rezerwacja rezerwacjaZPol(Pole pole)
{
    // Taking the column reader as a parameter lets one mapping serve both a statement's current
    // row and a numbered row of a data set. A NULL patient or visit becomes 0, the value the rest
    // of the code tests for "none".
    Rezerwacja r;
    r.id = pole(0).toInt();
    r.personelId = pole(1).toInt();
    r.poczatek = pole(2).toDateTime();
    r.koniec = pole(3).toDateTime();
    r.pacjentId = pole(4).isNull() ? 0 : pole(4).toInt();
    r.nazwisko = pole(5).toString();
    r.imie = pole(6).toString();
    r.telefon = pole(7).toString();
    r.uwagi = pole(8).toString();
    r.wizytaId = pole(9).isNull() ? 0 : pole(9).toInt();
    r.zapisalId = pole(10).toInt();
    r.dataZapisu = pole(11).toDateTime();
    return r;
}

Rezerwacja rezerwacjaZWiersza(db::Statement &q)
{
    return rezerwacjaZPol([&](int k) { return q.field(k); });
}

// Works inside a transaction the caller has already started, so nastepny_wolny can run it several
// times in one. Bookings are chosen by their start alone: one that began before `od` is left out
// even if it runs into that day.
QList<Rezerwacja> rezerwacjeWTransakcji(db::Transaction &t, int personelId, const QDate &od,
                                        const QDate &doDnia)
{
    db::Statement q(t, QStringLiteral("SELECT ") + kolumnyRezerwacji +
                           QStringLiteral(" FROM TERMINARZ WHERE PERSONEL_ID = :LEKARZ AND ZWOLNIONY = 0 "
                                          "AND POCZATEK >= :OD AND POCZATEK < :DO ORDER BY POCZATEK"));
    q.param(QStringLiteral("LEKARZ")).setInt(personelId);
    q.param(QStringLiteral("OD")).setDateTime(QDateTime(od, QTime(0, 0)));
    // The upper bound is the midnight after doDnia and is itself excluded. For od and doDnia both
    // 3 March the range is 3 March 00:00 up to, but not including, 4 March 00:00, so a booking at
    // 23:45 still counts.
    q.param(QStringLiteral("DO")).setDateTime(QDateTime(doDnia.addDays(1), QTime(0, 0)));
    q.open();
    QList<Rezerwacja> wynik;
    while (q.fetch())
        wynik.append(rezerwacjaZWiersza(q));
    return wynik;
}

// The one INSERT that books a slot; the register's name and telephone win over what was typed.
const QString wstawRezerwacje = QStringLiteral(
    "INSERT INTO TERMINARZ (PERSONEL_ID, POCZATEK, KONIEC, PACJENT_ID, NAZWISKO, IMIE, TELEFON, UWAGI, "
    "ZAPISAL_ID, DATA_ZAPISU) VALUES (:LEKARZ, :POCZATEK, :KONIEC, :PACJENT, "
    "COALESCE((SELECT NAZWISKO FROM PACJENT WHERE ID_PACJENT = :PACJENT), :NAZWISKO), "
    "COALESCE((SELECT IMIE FROM PACJENT WHERE ID_PACJENT = :PACJENT), :IMIE), "
    "COALESCE((SELECT NULLIF(TELEFON, '') FROM PACJENT WHERE ID_PACJENT = :PACJENT), :TELEFON), "
    ":UWAGI, :KTO, CURRENT_TIMESTAMP) RETURNING ID_TERMINARZ");

// Returns the key of the new row and leaves commit and duplicate-key errors to the caller. The
// INSERT does not name ZWOLNIONY, so the table supplies it; the row counts as live only if that
// value is 0.
int wstaw(db::Transaction &t, const Rezerwacja &r, int kto)
{
    db::Statement q(t, wstawRezerwacje);
    q.param(QStringLiteral("LEKARZ")).setInt(r.personelId);
    q.param(QStringLiteral("POCZATEK")).setDateTime(r.poczatek);
    q.param(QStringLiteral("KONIEC")).setDateTime(r.koniec);
    // With a NULL patient the subqueries on PACJENT find no row and COALESCE falls back to the
    // typed name and telephone. A register patient whose telephone is empty also gets the typed
    // one, because NULLIF turns the empty text into NULL.
    if (r.pacjentId > 0)
        q.param(QStringLiteral("PACJENT")).setInt(r.pacjentId);
    else
        q.param(QStringLiteral("PACJENT")).setNull();
    // Typed text is cut to a fixed number of characters here. Names that come from the register
    // are inserted by the subqueries and do not pass through these cuts.
    q.param(QStringLiteral("NAZWISKO")).setString(r.nazwisko.left(30));
    q.param(QStringLiteral("IMIE")).setString(r.imie.left(30));
    q.param(QStringLiteral("TELEFON")).setString(r.telefon.left(20));
    q.param(QStringLiteral("UWAGI")).setString(r.uwagi.left(255));
    q.param(QStringLiteral("KTO")).setInt(kto);
    q.execute();
    // The key comes from the RETURNING clause and is available after execute, without open or
    // fetch.
    return q.field(0).toInt();
}

} // namespace

// Can be called again on the same data set for another doctor or week: it is closed first, and the
// old parameters are cleared before the new ones are set. `od` is both the lower bound and the day
// from which DZIEN counts.
void otworz_rezerwacje(db::DataSet &zbior, int personelId, const QDate &od, const QDate &doDnia)
{
    zbior.close();
    // With od = 2 March, a booking on 4 March from 09:30 to 09:45 yields DZIEN 2, MINUTA 9 * 60 +
    // 30 = 570 and MINUT 15. The CAST around :PIERWSZY gives the parameter a type, which the
    // engine could not infer from DATEDIFF alone.
    zbior.setSelectSql(
        QStringLiteral("SELECT ") + kolumnyRezerwacji +
        QStringLiteral(", DATEDIFF(DAY FROM CAST(:PIERWSZY AS DATE) TO CAST(POCZATEK AS DATE)) AS DZIEN, "
                       "EXTRACT(HOUR FROM POCZATEK) * 60 + EXTRACT(MINUTE FROM POCZATEK) AS MINUTA, "
                       "DATEDIFF(MINUTE FROM POCZATEK TO KONIEC) AS MINUT "
                       "FROM TERMINARZ WHERE PERSONEL_ID = :LEKARZ AND ZWOLNIONY = 0 "
                       "AND POCZATEK >= :OD AND POCZATEK < :DO ORDER BY POCZATEK"));
    zbior.clearParams();
    zbior.setParam(QStringLiteral("PIERWSZY"), od);
    zbior.setParam(QStringLiteral("LEKARZ"), personelId);
    zbior.setParam(QStringLiteral("OD"), QDateTime(od, QTime(0, 0)));
    zbior.setParam(QStringLiteral("DO"), QDateTime(doDnia.addDays(1), QTime(0, 0)));
    zbior.open();
    zbior.fetchAll();
}

// Reads only the first twelve columns; the three computed ones after them do not go into the
// Rezerwacja.
Rezerwacja rezerwacja_z_wiersza(const db::DataSet &zbior, int wiersz)
{
    return rezerwacjaZPol([&](int k) { return zbior.fieldAt(wiersz, k); });
}

// Any other database error gives false, and zarezerwuj and przenies then pass it on to their
// caller.
bool termin_zajety(const db::DbError &error)
{
    return error.hasGdsCode(isc_unique_key_violation) || error.hasGdsCode(isc_no_dup);
}

// The inner join leaves out staff without a TERMINARZ_PERSONEL row. COALESCE on STAN is needed
// because NULL <> 'USUN' is not true in SQL, so staff with no state would drop out. The key as
// last sort column keeps namesakes in a fixed order.
QList<Lekarz> lekarze(db::Connection &baza)
{
    return listaPersonelu(baza,
                          QStringLiteral("SELECT ") + kolumnyPersonelu +
                              QStringLiteral(" FROM PERSONEL p JOIN TERMINARZ_PERSONEL t "
                                             "ON t.PERSONEL_ID = p.ID_PERSONEL "
                                             "WHERE t.PRZYJMUJE = 'T' AND COALESCE(p.STAN, '') <> 'USUN' "
                                             "ORDER BY p.NAZWISKO, p.IMIE, p.ID_PERSONEL"));
}

QList<Lekarz> personel(db::Connection &baza)
{
    return listaPersonelu(baza, QStringLiteral("SELECT ") + kolumnyPersonelu +
                                    QStringLiteral(" FROM PERSONEL p WHERE COALESCE(p.STAN, '') <> 'USUN' "
                                                   "ORDER BY p.NAZWISKO, p.IMIE, p.ID_PERSONEL"));
}

// The login is compared as given, without trimming. Should several members match, the one with the
// lowest key is returned.
std::optional<Lekarz> lekarz_o_loginie(db::Connection &baza, const QString &login)
{
    return wOdczycie(baza, [&](db::Transaction &t) {
        std::optional<Lekarz> wynik;
        db::Statement q(t, QStringLiteral("SELECT ") + kolumnyPersonelu +
                               QStringLiteral(" FROM PERSONEL p WHERE p.NAZWA = :LOGIN "
                                              "AND COALESCE(p.STAN, '') <> 'USUN' ORDER BY p.ID_PERSONEL"));
        q.param(QStringLiteral("LOGIN")).setString(login);
        q.open();
        if (q.fetch())
            wynik = lekarzZWiersza(q);
        return wynik;
    });
}

GodzinyPracy wczytaj_godziny(db::Connection &baza, int personelId)
{
    return wOdczycie(baza, [&](db::Transaction &t) {
        // The defaults of GodzinyPracy stand wherever no row is found: not seeing patients,
        // 15-minute slots, and weekdays with invalid times, which pracuje() reports as closed.
        GodzinyPracy g;
        g.personelId = personelId;
        {
            db::Statement q(t, QStringLiteral("SELECT PRZYJMUJE, DLUGOSC FROM TERMINARZ_PERSONEL "
                                              "WHERE PERSONEL_ID = :LEKARZ"));
            q.param(QStringLiteral("LEKARZ")).setInt(personelId);
            q.open();
            if (q.fetch()) {
                g.przyjmuje = q.field(0).toString() == QLatin1String("T");
                g.dlugosc = q.field(1).toInt();
            }
        }
        {
            db::Statement q(t, QStringLiteral("SELECT DZIEN_TYGODNIA, OD, DO_GODZINY FROM TERMINARZ_GODZINY "
                                              "WHERE PERSONEL_ID = :LEKARZ"));
            q.param(QStringLiteral("LEKARZ")).setInt(personelId);
            q.open();
            while (q.fetch()) {
                const int dzien = q.field(0).toInt();
                // The database counts weekdays from 1 (Monday) to 7 and the array from 0. The test
                // keeps a row with any other number from writing outside the seven elements.
                if (dzien >= 1 && dzien <= 7)
                    g.dni[std::size_t(dzien - 1)] = {q.field(1).toTime(), q.field(2).toTime()};
            }
        }
        {
            db::Statement q(t, QStringLiteral("SELECT DZIEN FROM TERMINARZ_WOLNE WHERE PERSONEL_ID = :LEKARZ "
                                              "ORDER BY DZIEN"));
            q.param(QStringLiteral("LEKARZ")).setInt(personelId);
            q.open();
            while (q.fetch())
                g.wolne.append(q.field(0).toDate());
        }
        return g;
    });
}

// Old hours and days off are deleted before the new ones are written, so a weekday or date dropped
// from `g` leaves no row behind. An error at any step rolls everything back, and the previous
// schedule stays in force.
void zapisz_godziny(db::Connection &baza, const GodzinyPracy &g)
{
    wZapisie(baza, [&](db::Transaction &t) {
        // A table name cannot be an SQL parameter, so it is put into the text. Pass only literals
        // from this function, never a value from outside.
        const auto usun = [&](const char *tabela) {
            db::Statement q(
                t, QStringLiteral("DELETE FROM %1 WHERE PERSONEL_ID = :LEKARZ").arg(QLatin1String(tabela)));
            q.param(QStringLiteral("LEKARZ")).setInt(g.personelId);
            q.execute();
        };
        usun("TERMINARZ_GODZINY");
        usun("TERMINARZ_WOLNE");
        {
            // MATCHING on PERSONEL_ID updates the member's row if there is one and inserts it
            // otherwise, so the first save and later ones take the same path.
            db::Statement q(
                t, QStringLiteral("UPDATE OR INSERT INTO TERMINARZ_PERSONEL (PERSONEL_ID, "
                                  "PRZYJMUJE, DLUGOSC, DATA_MODYFIKACJI) VALUES (:LEKARZ, "
                                  ":PRZYJMUJE, :DLUGOSC, CURRENT_TIMESTAMP) MATCHING (PERSONEL_ID)"));
            q.param(QStringLiteral("LEKARZ")).setInt(g.personelId);
            q.param(QStringLiteral("PRZYJMUJE"))
                .setString(g.przyjmuje ? QStringLiteral("T") : QStringLiteral("N"));
            q.param(QStringLiteral("DLUGOSC")).setInt(g.dlugosc);
            q.execute();
        }
        {
            db::Statement q(t,
                            QStringLiteral("INSERT INTO TERMINARZ_GODZINY (PERSONEL_ID, DZIEN_TYGODNIA, OD, "
                                           "DO_GODZINY) VALUES (:LEKARZ, :DZIEN, :OD, :DO)"));
            // One statement is executed once for each working day. Closed days get no row at all,
            // which wczytaj_godziny reads back as a closed day; index 0 is stored as weekday 1.
            for (int d = 0; d < 7; ++d) {
                const GodzinyDnia &dzien = g.dni[std::size_t(d)];
                if (!dzien.pracuje())
                    continue;
                q.param(QStringLiteral("LEKARZ")).setInt(g.personelId);
                q.param(QStringLiteral("DZIEN")).setInt(d + 1);
                q.param(QStringLiteral("OD")).setTime(dzien.od);
                q.param(QStringLiteral("DO")).setTime(dzien.doGodziny);
                q.execute();
            }
        }
        {
            // The table was emptied for this member above, yet this is not a plain INSERT: a date
            // that occurs twice in g.wolne updates its first row instead of adding or colliding
            // with a second.
            db::Statement q(t, QStringLiteral("UPDATE OR INSERT INTO TERMINARZ_WOLNE (PERSONEL_ID, DZIEN) "
                                              "VALUES (:LEKARZ, :DZIEN) MATCHING (PERSONEL_ID, DZIEN)"));
            for (const QDate &dzien : g.wolne) {
                q.param(QStringLiteral("LEKARZ")).setInt(g.personelId);
                q.param(QStringLiteral("DZIEN")).setDate(dzien);
                q.execute();
            }
        }
    });
}

QList<Rezerwacja> rezerwacje(db::Connection &baza, int personelId, const QDate &od, const QDate &doDnia)
{
    return wOdczycie(baza,
                     [&](db::Transaction &t) { return rezerwacjeWTransakcji(t, personelId, od, doDnia); });
}

// A released booking gives no answer even though its row is still in the table, so a key
// remembered from an earlier read may find nothing.
std::optional<Rezerwacja> rezerwacja(db::Connection &baza, int id)
{
    return wOdczycie(baza, [&](db::Transaction &t) {
        std::optional<Rezerwacja> wynik;
        db::Statement q(t, QStringLiteral("SELECT ") + kolumnyRezerwacji +
                               QStringLiteral(" FROM TERMINARZ WHERE ID_TERMINARZ = :ID AND ZWOLNIONY = 0"));
        q.param(QStringLiteral("ID")).setInt(id);
        q.open();
        if (q.fetch())
            wynik = rezerwacjaZWiersza(q);
        return wynik;
    });
}

// There is no check beforehand whether the slot is free, since another desk could book between
// check and INSERT. On success only id and zapisalId are updated in `nowa`; a name or telephone
// taken from the register has to be read back with rezerwacja().
WynikZapisu zarezerwuj(db::Connection &baza, Rezerwacja &nowa, int kto)
{
    try {
        nowa.id = wZapisie(baza, [&](db::Transaction &t) { return wstaw(t, nowa, kto); });
    } catch (const db::DbError &e) {
        if (termin_zajety(e)) {
            // A refused booking has no row, so any key left in `nowa` from before is cleared. On
            // other errors the exception leaves nowa.id as it was.
            nowa.id = 0;
            return WynikZapisu::Zajety;
        }
        throw;
    }
    nowa.zapisalId = kto;
    return WynikZapisu::Zapisana;
}

bool odwolaj(db::Connection &baza, int id, int kto)
{
    const qint64 zmienione = wZapisie(baza, [&](db::Transaction &t) {
        // Assuming a unique rule on doctor, start and ZWOLNIONY, writing the row's key lets
        // released bookings of one slot lie side by side: bookings 41 and 57 for the same time end
        // up with 41 and 57 there, while a new live one holds 0.
        db::Statement q(t, QStringLiteral("UPDATE TERMINARZ SET ZWOLNIONY = ID_TERMINARZ, STAN = 'USUN', "
                                          "ZMIENIL_ID = :KTO, DATA_ZMIANY = CURRENT_TIMESTAMP "
                                          "WHERE ID_TERMINARZ = :ID AND ZWOLNIONY = 0"));
        q.param(QStringLiteral("KTO")).setInt(kto);
        q.param(QStringLiteral("ID")).setInt(id);
        q.execute();
        return q.rowsAffected();
    });
    // The ZWOLNIONY = 0 condition makes the test and the change one statement. A booking already
    // cancelled or moved matches no row, so the count is 0 and the first record of who released it
    // is not overwritten.
    return zmienione == 1;
}

WynikZapisu przenies(db::Connection &baza, int id, const QDateTime &poczatek, const QDateTime &koniec,
                     int kto, int *noweId)
{
    // Stays empty when the live booking was not found, which sets that outcome apart from a taken
    // slot, reported by exception.
    std::optional<int> nowe;
    try {
        // No answer: the booking is no longer there to move.
        nowe = wZapisie(baza, [&](db::Transaction &t) -> std::optional<int> {
            Rezerwacja stara;
            {
                // WITH LOCK holds the row until the transaction ends, so no other desk can cancel
                // or move the booking between this read and the updates below. That is why the
                // next UPDATE needs no ZWOLNIONY condition of its own.
                db::Statement q(
                    t, QStringLiteral("SELECT ") + kolumnyRezerwacji +
                           QStringLiteral(" FROM TERMINARZ WHERE ID_TERMINARZ = :ID AND ZWOLNIONY = 0 "
                                          "WITH LOCK"));
                q.param(QStringLiteral("ID")).setInt(id);
                q.open();
                if (!q.fetch()) {
                    // Ends the transaction here, as nothing was changed; wZapisie then finds it
                    // inactive and does not commit.
                    t.rollback();
                    return std::nullopt;
                }
                stara = rezerwacjaZWiersza(q);
            }
            // The old row lets its slot go first, so a booking moved within its own slot's neighbourhood
            // never meets itself in the unique rule.
            {
                db::Statement q(
                    t, QStringLiteral("UPDATE TERMINARZ SET ZWOLNIONY = ID_TERMINARZ, STAN = 'PRZENIES', "
                                      "ZMIENIL_ID = :KTO, DATA_ZMIANY = CURRENT_TIMESTAMP "
                                      "WHERE ID_TERMINARZ = :ID"));
                q.param(QStringLiteral("KTO")).setInt(kto);
                q.param(QStringLiteral("ID")).setInt(id);
                q.execute();
            }
            // Patient, note and doctor carry over from the old row, and so does the person who
            // first booked. If 3 booked and 7 moves it, the new row has ZAPISAL_ID 3 while the old
            // one records 7 in ZMIENIL_ID.
            Rezerwacja nowa = stara;
            nowa.poczatek = poczatek;
            nowa.koniec = koniec;
            const int noweWiersz = wstaw(t, nowa, stara.zapisalId);
            {
                // The link needs the new key, which exists only after the INSERT, so the old row
                // is updated a second time.
                db::Statement q(
                    t,
                    QStringLiteral("UPDATE TERMINARZ SET PRZENIESIONY_DO = :NOWE WHERE ID_TERMINARZ = :ID"));
                q.param(QStringLiteral("NOWE")).setInt(noweWiersz);
                q.param(QStringLiteral("ID")).setInt(id);
                q.execute();
            }
            return noweWiersz;
        });
    } catch (const db::DbError &e) {
        // By now wZapisie has rolled back, which also undoes the release of the old row: the
        // booking still holds its former slot.
        if (termin_zajety(e))
            return WynikZapisu::Zajety;
        throw;
    }
    if (!nowe)
        return WynikZapisu::Nieaktualna;
    // noweId may be null, and it is written only when the move was committed.
    if (noweId)
        *noweId = *nowe;
    return WynikZapisu::Zapisana;
}

// The name and telephone stored with the booking stay as they were; only the two keys change.
bool przyjmij(db::Connection &baza, int id, int pacjentId, int wizytaId)
{
    const qint64 zmienione = wZapisie(baza, [&](db::Transaction &t) {
        db::Statement q(t, QStringLiteral("UPDATE TERMINARZ SET PACJENT_ID = :PACJENT, WIZYTA_ID = :WIZYTA "
                                          "WHERE ID_TERMINARZ = :ID AND ZWOLNIONY = 0"));
        q.param(QStringLiteral("PACJENT")).setInt(pacjentId);
        // A visit key of 0 or less is stored as NULL. It reads back as wizytaId 0, so stan_terminu
        // does not show the booking as Przyjety.
        if (wizytaId > 0)
            q.param(QStringLiteral("WIZYTA")).setInt(wizytaId);
        else
            q.param(QStringLiteral("WIZYTA")).setNull();
        q.param(QStringLiteral("ID")).setInt(id);
        q.execute();
        return q.rowsAffected();
    });
    return zmienione == 1;
}

int otwarta_wizyta(db::Connection &baza, int pacjentId)
{
    return wOdczycie(baza, [&](db::Transaction &t) {
        int wynik = 0;
        // MAX without GROUP BY returns one row even when no visit matches, with NULL in it, hence
        // the isNull test after fetch. Of several open visits the one with the highest key is
        // taken.
        db::Statement q(
            t, QStringLiteral(
                   "SELECT MAX(ID_WIZYTA) FROM WIZYTA WHERE PACJENT_ID = :PACJENT AND STAN = 'NOWY'"));
        q.param(QStringLiteral("PACJENT")).setInt(pacjentId);
        q.open();
        if (q.fetch() && !q.field(0).isNull())
            wynik = q.field(0).toInt();
        return wynik;
    });
}

// `dni` counts the day of `od` as the first; 0 or less finds nothing. The hours come from the
// caller and are not read again. The slot returned is not held for anyone, so zarezerwuj can still
// answer Zajety for it.
std::optional<QDateTime> nastepny_wolny(db::Connection &baza, const GodzinyPracy &godziny,
                                        const QDateTime &od, int dni)
{
    constexpr int naRaz = 14; // days read in one query
    return wOdczycie(baza, [&](db::Transaction &t) -> std::optional<QDateTime> {
        for (int przesuniecie = 0; przesuniecie < dni; przesuniecie += naRaz) {
            const QDate pierwszy = od.date().addDays(przesuniecie);
            // The last block is cut to what remains: for dni = 30 the blocks start at days 0, 14
            // and 28 and cover 14, 14 and 2 days. The search stops at the first free slot, so
            // later blocks are often not queried.
            const QDate ostatni = pierwszy.addDays(std::min(naRaz, dni - przesuniecie) - 1);
            const QList<Rezerwacja> zajete = rezerwacjeWTransakcji(t, godziny.personelId, pierwszy, ostatni);
            for (QDate dzien = pierwszy; dzien <= ostatni; dzien = dzien.addDays(1)) {
                for (const QDateTime &slot : godziny.sloty(dzien)) {
                    // Matters on the first day only, where slots earlier than the time in `od` are
                    // passed over.
                    if (slot < od)
                        continue;
                    const QDateTime koniec = slot.addSecs(qint64(godziny.dlugosc) * 60);
                    // Whole intervals are compared, not just starts, because a booking may be
                    // longer than the present slot length. One from 09:00 to 09:30 blocks the
                    // 09:15 slot; one from 09:00 to 09:15 merely touches it and leaves it free.
                    const bool wolny = std::none_of(zajete.begin(), zajete.end(), [&](const Rezerwacja &r) {
                        return r.zachodzi_na(slot, koniec);
                    });
                    if (wolny)
                        return slot;
                }
            }
        }
        return std::nullopt;
    });
}

} // namespace kalvora::appointments
