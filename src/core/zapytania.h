// The query routines every window runs its database work through: each opens, posts or executes in the
// right transaction and, on failure, rolls back, writes error.txt, shows "BŁĄD" and returns false. A
// caller acts on that false or says why it need not.
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace kalvora::db
{
class Connection;
class DataSet;
class Statement;
class Transaction;
} // namespace kalvora::db

namespace kalvora::core
{

// Rolls `transakcja` back when it is active, appends the error line and shows the error box (the
// lock-conflict notice for a text starting with "deadlock"). A failing rollback does not hide the
// error being reported; a log that cannot be written throws std::runtime_error.
void zapisz_blad(const QString &nazwa, const QString &tresc, db::Transaction *transakcja);
// The same, showing `pokazana` (what the failure means for the user) while error.txt keeps `tresc`.
void zapisz_blad(const QString &nazwa, const QString &tresc, db::Transaction *transakcja,
                 const QString &pokazana);

// Configures the connection from setup.ini (creating the file with its defaults first): closes it,
// sets the database name, "USER_NAME=", "PASSWORD=" (deciphered), "lc_ctype=WIN1250" and dialect 3.
// It does not connect; the first query does. A setup.ini that cannot be written or read, or that
// names no database (Baza_DB, or Serwer for a server), throws DbError naming the file and the key.
void ustaw_polaczenie(db::Connection &baza);

// Makes `transakcja` the reading transaction of a list that only reads: read only and read committed,
// so that starting it writes nothing and every opening sees each change committed by then.
void ustaw_odczyt_listy(db::Transaction &transakcja);

// Commits the query's transaction, starts it again and opens the query; a list's reading transaction
// (ustaw_odczyt_listy) is kept going instead, as it already sees every committed change. The query's
// name in the log is its object name.
[[nodiscard]] bool otworz_zapytanie(db::DataSet &zapytanie);
// Reopens and goes to the row whose first field is `id` (staying on the first row when none is).
[[nodiscard]] bool odswiez_zapytanie(int id, db::DataSet &zapytanie);
// Commits the query's transaction, sets the select's first parameter to `id` and opens it.
[[nodiscard]] bool otworz_z_parametrem(int id, db::DataSet &zapytanie);
// The same without ending the query's transaction: the window's pending work there stays.
[[nodiscard]] bool otworz_z_parametrem_w_transakcji(int id, db::DataSet &zapytanie);
// Posts the pending insert or edit and commits the shared write transaction.
[[nodiscard]] bool zapisz_rekord(db::DataSet &zapytanie);
// Posts and commits the query's own transaction.
[[nodiscard]] bool zapisz_rekord_wlasny(db::DataSet &zapytanie);
// Executes the statement and commits the shared write transaction; `nazwa` names it in the log.
[[nodiscard]] bool wykonaj_polecenie(db::Statement &zapytanie, const QString &nazwa);

// A window's destructor: commits each of its transactions still active. Nothing of the user's is
// pending by then, so committing only ends the snapshot; a failure, which a destructor cannot show,
// goes to error.txt under the transaction's name, and the next ones are committed even so.
void zatwierdz_przy_zamknieciu(
    std::initializer_list<std::pair<const char *, db::Transaction *>> transakcje) noexcept;

// On an open dictionary query: the first field of the first row with DOMYSLNY = "T", or 1.
int podaj_domyslny(db::DataSet &zapytanie);

// Settings kept in the database; errors escape to the caller.
bool czy_recepty_numerowane();
bool czy_weryfikacja_ewus();

} // namespace kalvora::core
