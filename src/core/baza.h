// The data module: the program's one database connection, its two shared transactions, who is logged
// in, and the small database operations many windows need.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kalvora::core
{

// Named values bound to the :NAMES of a statement.
using Parametry = std::vector<std::pair<QString, QVariant>>;

class TBaza : public QObject
{
    Q_OBJECT
public:
    // Configures IB_Baza from setup.ini (creating it when missing) without connecting.
    explicit TBaza(QObject *parent = nullptr);
    ~TBaza() override;

    db::Connection IB_Baza;
    // The shared write transaction of the query routines and of most operations below.
    db::Transaction IBTransaction1{IB_Baza};
    // The read transaction of select_baza, ended and restarted at every call.
    db::Transaction IBTransaction2{IB_Baza};

    // Recomputes the selectivity of every index; the tools window runs it.
    db::Statement u_133{IBTransaction1,
                        QStringLiteral("EXECUTE BLOCK AS\r\n"
                                       "DECLARE VARIABLE NAZWA VARCHAR(63);\r\n"
                                       "BEGIN\r\n"
                                       "  FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES INTO :NAZWA DO\r\n"
                                       "    EXECUTE STATEMENT 'SET statistics INDEX ' || TRIM(NAZWA);\r\n"
                                       "END")};

    // NAZWA and ID_PERSONEL of the member of staff logged in; empty and 0 before that.
    QString Login;
    int ID_login = 0;
    // "NAZWISKO IMIE" of the member of staff logged in, for the windows that show who works.
    QString Osoba;

    // Commits (or starts) IBTransaction2 and opens `sql_` in it. The query the caller gets stays valid
    // only until the next call, which ends the transaction under it. Errors escape.
    std::unique_ptr<db::DataSet> select_baza(const QString &sql_, const Parametry &parametry = {});

    // Executes `sql_` in IBTransaction1 through wykonaj_polecenie (committed; logged and shown on failure).
    bool zapisz_do_bazy(const QString &sql_, const Parametry &parametry = {});

    // The next key from the generator of `typ` (1..11); another code throws db::DbError, as does a
    // database that cannot be reached.
    int Nowe_ID(int typ);
    static QString generator_dla(int typ); // empty for an unknown code

    // Checks a login and password of a member of staff whose STAN is set and not "USUN"; on success
    // remembers Login and ID_login. A password stored in the old digest form is replaced by the salted
    // form at once. Errors reaching the database escape.
    bool autoryzacja(const QString &osoba, const QString &haslo);

    // True when a patient other than `pacjent_ID` who is not deleted already has this PESEL.
    bool spr_pesel_baza(const QString &pesel, int pacjent_ID);

    // Adds a clinic (1), ward (2) or diagnostic test (3) through SP_SL_DOPISZ: 0 when committed, 1 when
    // it failed (already logged and shown).
    qint16 dopisz_sl_nazwa(int zadanie, const QString &nazwa, int ID);

    // Closes every visit still open from an earlier day.
    bool zapisz_stare_wizyty();

    // Runs the backup (0), restore (1) or closing backup (2) window (core/okna.h); true when it ended
    // with OK. Until a
    // window is installed nothing happens and the result is false.
    bool wykonaj_kopie_fb(int co);

    static QString skrot_md5(const QString &tekst);
    static QString szyfruj_haslo(const QString &tekst);
    static QString odszyfruj_haslo(const QString &tekst);

private:
    void upgradeStoredPassword(int id, const QString &haslo);
};

// The one instance, created at start-up after the main window; null before that and in tests that do
// not create one.
extern TBaza *Baza;

} // namespace kalvora::core
