/*
 * Runs the windows' database work so that a step ends either in success or in a reported failure.
 * The routines that open, post or execute hand their work to guarded(), which turns an exception
 * into false once zapisz_blad() has rolled back, logged and shown it. Lists and single rows are
 * read in the query's own transaction, while zapisz_rekord() and wykonaj_polecenie() start the
 * shared write transaction of Baza if it is idle and commit it. ustaw_polaczenie() has to
 * configure the connection before the first query.
 */
#include "core/zapytania.h"

#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/kontekst_polaczenia.h"
#include "core/ustawienia.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFileInfo>
#include <QSysInfo>

namespace kalvora::core
{
namespace
{

QString messageOf(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

QString classOf(const std::exception &e)
{
    return dynamic_cast<const db::DbError *>(&e) ? QStringLiteral("DbError") : QStringLiteral("Exception");
}

db::Transaction &sharedWrite()
{
    return Baza->IBTransaction1;
}

// Runs `work`; a failure is reported against the query's own transaction.
template <typename Work>
bool guarded(const QString &name, db::Transaction *transaction, bool withClass, Work &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        // The engine's own text goes to error.txt; the user reads what it means.
        const QString text = withClass ? classOf(e) + QStringLiteral("...") + messageOf(e) : messageOf(e);
        // The class prefix, as in "DbError...text", reaches the log alone. If the log cannot be
        // written, the exception from zapisz_blad() leaves this function instead of a false.
        zapisz_blad(name, text, transaction, komunikat_bledu(e));
        return false;
    }
}

void startIfIdle(db::Transaction &t)
{
    if (!t.isActive())
        t.start();
}

// Read only and read committed: the transaction a list keeps, however its items are ordered.
bool readsCommitted(const db::Transaction &t)
{
    // Both words are needed, in any order and letter case: "read" with "READ_COMMITTED" passes,
    // "read_committed" alone does not, and "write" rules the transaction out at once.
    bool read = false, committed = false;
    for (const QString &item : t.params()) {
        const QString name = item.trimmed().toLower();
        if (name == QLatin1String("write"))
            return false;
        read = read || name == QLatin1String("read");
        committed = committed || name == QLatin1String("read_committed");
    }
    return read && committed;
}

void bindFirstParam(db::DataSet &q, int id)
{
    const QStringList names = q.paramNames();
    if (names.isEmpty())
        throw db::DbError(QStringLiteral("the query %1 has no parameter").arg(q.objectName()));
    q.setParam(names.first(), id);
}

} // namespace

void zapisz_blad(const QString &nazwa, const QString &tresc, db::Transaction *transakcja)
{
    zapisz_blad(nazwa, tresc, transakcja, tresc);
}

void zapisz_blad(const QString &nazwa, const QString &tresc, db::Transaction *transakcja,
                 const QString &pokazana)
{
    // The rollback comes before the log line, which may throw, so the failed work is not left
    // pending when it does.
    if (transakcja && transakcja->isActive()) {
        try {
            transakcja->rollback();
        } catch (const std::exception &) {
            // A broken connection cannot roll back; the engine drops the work with it.
        }
    }
    dopisz_do_dziennika(nazwa, tresc);
    pokaz_blad(pokazana);
}

void ustaw_polaczenie(db::Connection &baza)
{
    const QString path = sciezka_setup_ini();
    QString reason;
    if (!utworz_setup_ini(&reason))
        throw db::DbError(QStringLiteral("Nie można zapisać pliku setup.ini (%1): %2").arg(path, reason));
    if (!QFileInfo(path).isReadable())
        throw db::DbError(QStringLiteral("Nie można odczytać pliku setup.ini (%1).").arg(path));
    const UstawieniaPolaczenia u = wczytaj_ustawienia_polaczenia();
    // Without these the engine only says "file ':'": name the file and the key instead.
    const auto missing = [&path](const char *key) {
        return db::DbError(
            QStringLiteral("Plik setup.ini (%1) nie podaje, gdzie jest baza danych: brak wartości "
                           "klucza %2 w sekcji [POLACZENIE].")
                .arg(path, QLatin1String(key)));
    };
    // Blank counts as missing. The server is asked for only when the database is not local, since
    // nazwa_bazy() leaves it out otherwise.
    if (u.baza_db.trimmed().isEmpty())
        throw missing("Baza_DB");
    if (!u.lokalne && u.serwer.trimmed().isEmpty())
        throw missing("Serwer");
    // The connection is touched only now, after the settings have passed: an exception thrown
    // above leaves it as it was.
    baza.close();
    baza.setDatabaseName(u.nazwa_bazy());
    baza.clearParams();
    baza.setParams({QStringLiteral("USER_NAME=") + u.login, QStringLiteral("PASSWORD=") + u.haslo,
                    QStringLiteral("lc_ctype=WIN1250")});
    baza.setSqlDialect(3);
    // The desk name was trimmed on reading, so one made of spaces also gives way to the computer's
    // name.
    baza.setContextValue(QString::fromLatin1(kontekstStanowisko),
                         u.stanowisko.isEmpty() ? QSysInfo::machineHostName() : u.stanowisko);
}

void ustaw_odczyt_listy(db::Transaction &transakcja)
{
    // readsCommitted() looks for the first two words; without them otworz_zapytanie() would end
    // and restart the transaction on each opening. With rec_version a row another transaction is
    // changing is read in its last committed version, and nowait keeps a conflict from blocking
    // the window.
    transakcja.setParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                          QStringLiteral("rec_version"), QStringLiteral("nowait")});
}

bool otworz_zapytanie(db::DataSet &zapytanie)
{
    return guarded(zapytanie.objectName(), zapytanie.transaction(), false, [&] {
        db::Transaction *t = zapytanie.transaction();
        if (!t) {
            zapytanie.close();
            throw db::DbError(QStringLiteral("the query %1 has no transaction").arg(zapytanie.objectName()));
        }
        // A new cursor in a read-committed transaction sees every change committed by now: only a
        // snapshot has to be ended and begun again for that. Reopening closes the old cursor itself,
        // its rows going as the new ones come.
        if (t->isActive() && readsCommitted(*t)) {
            zapytanie.open();
            return;
        }
        // The cursor is closed before its transaction ends, and the new one starts before the
        // query opens, so the rows come from a fresh snapshot.
        zapytanie.close();
        if (t->isActive())
            t->commit();
        t->start();
        zapytanie.open();
    });
}

bool odswiez_zapytanie(int id, db::DataSet &zapytanie)
{
    zapytanie.close();
    if (!otworz_zapytanie(zapytanie))
        return false;
    // A second guard, because otworz_zapytanie() has already left its own: a failure while moving
    // to the row is reported the same way. An `id` no longer in the list, such as a row just
    // deleted, leads to the first row.
    return guarded(zapytanie.objectName(), zapytanie.transaction(), false, [&] {
        if (zapytanie.fieldCount() > 0 && !zapytanie.locate(zapytanie.fieldDef(0).name, id))
            zapytanie.first();
    });
}

bool otworz_z_parametrem(int id, db::DataSet &zapytanie)
{
    return guarded(zapytanie.objectName(), zapytanie.transaction(), false, [&] {
        zapytanie.close();
        db::Transaction *t = zapytanie.transaction();
        // Ending the old snapshot is what lets the select see the row as it stands now;
        // ZapisWiersza::zapisz() depends on this when it is given otworz_lub_dopisz(). Work still
        // pending in this transaction is committed with it, not dropped.
        if (t && t->isActive())
            t->commit();
        bindFirstParam(zapytanie, id);
        zapytanie.open();
    });
}

// Pending work survives only a successful opening: on failure guarded() rolls back this same
// transaction, and the work goes with it.
bool otworz_z_parametrem_w_transakcji(int id, db::DataSet &zapytanie)
{
    return guarded(zapytanie.objectName(), zapytanie.transaction(), false, [&] {
        // Reopening is the only way the new value reaches the select; the transaction is left alone.
        zapytanie.close();
        bindFirstParam(zapytanie, id);
        zapytanie.open();
    });
}

bool zapisz_rekord(db::DataSet &zapytanie)
{
    return guarded(zapytanie.objectName(), zapytanie.transaction(), true, [&] {
        startIfIdle(sharedWrite());
        zapytanie.post();
        sharedWrite().commit();
    });
}

bool zapisz_rekord_wlasny(db::DataSet &zapytanie)
{
    return guarded(zapytanie.objectName(), zapytanie.transaction(), false, [&] {
        db::Transaction *t = zapytanie.transaction();
        if (!t)
            throw db::DbError(QStringLiteral("the query %1 has no transaction").arg(zapytanie.objectName()));
        // An active transaction is kept, not restarted. The row is then posted in the snapshot it
        // was read in, where the engine can detect that another desk has changed it since.
        startIfIdle(*t);
        zapytanie.post();
        t->commit();
    });
}

bool wykonaj_polecenie(db::Statement &zapytanie, const QString &nazwa)
{
    // A Statement has no object name to log here, so the caller passes one.
    return guarded(nazwa, &zapytanie.transaction(), false, [&] {
        startIfIdle(sharedWrite());
        zapytanie.execute();
        sharedWrite().commit();
    });
}

// The pointers must not be null. Both handlers are needed because an exception leaving a noexcept
// function ends the program; catching inside the loop lets the remaining transactions still be
// committed.
void zatwierdz_przy_zamknieciu(
    std::initializer_list<std::pair<const char *, db::Transaction *>> transakcje) noexcept
{
    for (const auto &[nazwa, transakcja] : transakcje) {
        try {
            if (transakcja->isActive())
                transakcja->commit();
        } catch (const std::exception &e) {
            zapisz_w_dzienniku(QString::fromLatin1(nazwa), tresc_wyjatku(e));
        } catch (...) {
            zapisz_w_dzienniku(QString::fromLatin1(nazwa), QStringLiteral("Nieznany błąd"));
        }
    }
}

int podaj_domyslny(db::DataSet &zapytanie)
{
    zapytanie.first();
    // locate() leaves the data set on the row it found, so field(0) belongs to the default entry.
    // An empty dictionary, or one without "T", gives 1.
    if (zapytanie.locate(QStringLiteral("DOMYSLNY"), QStringLiteral("T")))
        return zapytanie.field(0).toInt();
    return 1;
}

bool czy_recepty_numerowane()
{
    const auto q = Baza->select_baza(
        QStringLiteral("SELECT KR.WARTOSC FROM KONFIGURACJA_RECEPTY KR WHERE KR.OBIEKT = 3"));
    // A missing configuration row counts as off, as does a value other than a capital "T".
    return !q->isEmpty() && q->field(0).toString() == QLatin1String("T");
}

bool czy_weryfikacja_ewus()
{
    // COALESCE turns a NULL setting into 0, so NULL and a missing row both mean off. Only the
    // first row is looked at.
    const auto q = Baza->select_baza(QStringLiteral("SELECT COALESCE(A.AUTOMAT,0) FROM EWUS_DANE a "));
    return !q->isEmpty() && q->field(0).toInt() == 1;
}

} // namespace kalvora::core
