#include "core/baza.h"

#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/kontekst_polaczenia.h"
#include "core/okna.h"
#include "core/zapytania.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace kalvora::core
{

TBaza *Baza = nullptr;

namespace
{

void bind(db::Statement &st, const Parametry &parametry)
{
    for (const auto &[name, value] : parametry)
        st.param(name).setValue(value);
}

// A check that starts the shared write transaction only to read ends it again: left running, its
// snapshot would hide what other desks commit later (a PESEL taken since, a login added). Work a window
// has pending in it stays untouched.
class ReadInShared
{
public:
    explicit ReadInShared(db::Transaction &t) : transaction(t), started(!t.isActive())
    {
        if (started)
            transaction.start();
    }
    ~ReadInShared()
    {
        if (!started || !transaction.isActive())
            return;
        try {
            transaction.commit();
        } catch (const std::exception &) {
            // Nothing was written; a connection gone by now is reported by the next use.
        }
    }
    ReadInShared(const ReadInShared &) = delete;
    ReadInShared &operator=(const ReadInShared &) = delete;

private:
    db::Transaction &transaction;
    bool started;
};

} // namespace

TBaza::TBaza(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Baza"));
    // select_baza only reads: a read-only read-committed transaction sees what other desks committed
    // at each call, as a new snapshot would, without the synchronous write of the database header
    // that every start of a snapshot transaction costs.
    IBTransaction2.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    ustaw_polaczenie(IB_Baza);
    // After a lost connection the next action attaches again; the user hears of it once.
    IB_Baza.setReconnectedHandler([] {
        zapisz_w_dzienniku(QStringLiteral("Baza"),
                           QStringLiteral("połączenie z bazą danych nawiązane ponownie"));
        komunikat(
            QStringLiteral("Połączenie z bazą danych zostało nawiązane ponownie. Jeśli ostatnia czynność "
                           "się nie udała, powtórz ją: to, co wpisano w oknie, zostało."),
            QStringLiteral("I"));
    });
    Login.clear();
    ID_login = 0;
}

TBaza::~TBaza()
{
    if (Baza == this)
        Baza = nullptr;
}

std::unique_ptr<db::DataSet> TBaza::select_baza(const QString &sql_, const Parametry &parametry)
{
    if (IBTransaction2.isActive())
        IBTransaction2.commit();
    IBTransaction2.start();
    auto query = std::make_unique<db::DataSet>(IBTransaction2);
    query->setObjectName(QStringLiteral("select_baza"));
    query->setSelectSql(sql_);
    for (const auto &[name, value] : parametry)
        query->setParam(name, value);
    query->open();
    return query;
}

bool TBaza::zapisz_do_bazy(const QString &sql_, const Parametry &parametry)
{
    db::Statement st(IBTransaction1, sql_);
    try {
        bind(st, parametry);
    } catch (const db::DbError &e) {
        zapisz_blad(QStringLiteral("zapisz_do_bazy"), e.message(), &IBTransaction1);
        return false;
    }
    return wykonaj_polecenie(st, QStringLiteral("zapisz_do_bazy"));
}

QString TBaza::generator_dla(int typ)
{
    static const char *const generators[] = {"GEN_FIRM_ID",      "GEN_FIRM_PRINTER_ID",
                                             "GEN_PRINT_ID",     "GEN_PRINTER_MODEL",
                                             "GEN_TONER_ID",     "GEN_RECEPTA",
                                             "GEN_RECEPTA_PULA", "GEN_SL_PORADNIA",
                                             "GEN_SL_ODDZIAL",   "GEN_WIZYTA_SKIEROWANIE",
                                             "GEN_WIZYTA"};
    if (typ < 1 || typ > int(std::size(generators)))
        return {};
    return QString::fromLatin1(generators[typ - 1]);
}

int TBaza::Nowe_ID(int typ)
{
    const QString generator = generator_dla(typ);
    if (generator.isEmpty())
        throw db::DbError(QStringLiteral("Nowe_ID: no generator for code %1").arg(typ));
    ReadInShared reading(IBTransaction1);
    db::Statement st(IBTransaction1,
                     QStringLiteral("select GEN_ID(%1, 1) as ID from RDB$DATABASE").arg(generator));
    st.open();
    if (!st.fetch())
        return 0;
    return st.field(0).toInt();
}

bool TBaza::autoryzacja(const QString &osoba, const QString &haslo)
{
    int id = 0;
    QString name;
    QString person;
    PasswordCheck check;
    {
        ReadInShared reading(IBTransaction1);
        db::Statement st(
            IBTransaction1,
            QStringLiteral("SELECT a.ID_PERSONEL, a.NAZWA, a.HASLO, a.NAZWISKO, a.IMIE FROM PERSONEL a "
                           "where stan <> 'USUN' and a.NAZWA = :NAZWA"));
        st.param(QStringLiteral("NAZWA")).setString(osoba);
        st.open();
        if (!st.fetch())
            return false;
        check = checkStaffPassword(st.field(2).toString(), haslo);
        id = st.field(0).toInt();
        name = st.field(1).toString();
        person = (st.field(3).toString().trimmed() + QLatin1Char(' ') + st.field(4).toString().trimmed())
                     .trimmed();
    }
    if (!check.matches)
        return false;
    Login = name;
    ID_login = id;
    Osoba = person;
    // From here on every change the triggers log carries this member of staff, also after a reconnect.
    IB_Baza.setContextValue(QString::fromLatin1(kontekstPersonel), QString::number(id));
    if (check.needsRehash)
        upgradeStoredPassword(id, haslo);
    return true;
}

void TBaza::upgradeStoredPassword(int id, const QString &haslo)
{
    // The login has already succeeded. The upgrade has a transaction of its own: the shared one may hold
    // a window's pending work, which is neither the login's to commit nor to roll back. It does not wait
    // for a row another desk is editing; that only postpones the upgrade to the next login, so the
    // failure goes to the log without a box.
    try {
        db::Transaction upgrading(IB_Baza);
        upgrading.setParams({QStringLiteral("nowait")});
        upgrading.start();
        {
            db::Statement st(upgrading,
                             QStringLiteral("UPDATE PERSONEL SET HASLO = :HASLO WHERE ID_PERSONEL = :ID"));
            st.param(QStringLiteral("HASLO")).setString(hashStaffPassword(haslo));
            st.param(QStringLiteral("ID")).setInt(id);
            st.execute();
        }
        upgrading.commit();
    } catch (const std::exception &e) {
        dopisz_do_dziennika(QStringLiteral("autoryzacja"), tresc_wyjatku(e));
    }
}

bool TBaza::spr_pesel_baza(const QString &pesel, int pacjent_ID)
{
    // A read-committed transaction of its own: the shared one is usually held open by the patient list,
    // and its snapshot would miss a patient that another desk saved with this PESEL since.
    db::Transaction checking(IB_Baza);
    checking.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    checking.start();
    bool taken = false;
    {
        db::Statement st(checking, QStringLiteral("SELECT P.ID_PACJENT FROM PACJENT P WHERE P.STAN <> 'USUN' "
                                                  "AND P.PESEL = :PESEL AND P.ID_PACJENT <> :ID"));
        st.param(QStringLiteral("PESEL")).setString(pesel);
        st.param(QStringLiteral("ID")).setInt(pacjent_ID);
        st.open();
        taken = st.fetch();
    }
    checking.commit();
    return taken;
}

qint16 TBaza::dopisz_sl_nazwa(int zadanie, const QString &nazwa, int ID)
{
    db::Statement st(IBTransaction1, QStringLiteral("EXECUTE PROCEDURE SP_SL_DOPISZ(:ZADANIE, :NAZWA, :ID)"));
    st.param(QStringLiteral("ZADANIE")).setInt(zadanie);
    st.param(QStringLiteral("NAZWA")).setString(nazwa);
    st.param(QStringLiteral("ID")).setInt(ID);
    return wykonaj_polecenie(st, QStringLiteral("dopisz_sl_nazwa")) ? 0 : 1;
}

bool TBaza::zapisz_stare_wizyty()
{
    return zapisz_do_bazy(QStringLiteral("update WIZYTA SET DATA_STOP = current_timestamp, STAN = 'OK' "
                                         "WHERE DATA_START < (current_date) and STAN = 'NOWY'"));
}

bool TBaza::wykonaj_kopie_fb(int co)
{
    const auto &okno = okna().kopiaBazy;
    return okno ? okno(co) : false;
}

QString TBaza::skrot_md5(const QString &tekst)
{
    return core::skrot_md5(tekst);
}

QString TBaza::szyfruj_haslo(const QString &tekst)
{
    return core::szyfruj_haslo(tekst);
}

QString TBaza::odszyfruj_haslo(const QString &tekst)
{
    return core::odszyfruj_haslo(tekst);
}

} // namespace kalvora::core
