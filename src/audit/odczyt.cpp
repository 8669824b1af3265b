#include "audit/odczyt.h"

#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/kontekst_polaczenia.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kalvora::audit
{
namespace
{

const QString zrodlo = QStringLiteral("Dziennik odczytów");

const QString doPacjenta =
    QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY, PERSONEL_ID, "
                   "STANOWISKO) VALUES (:KLUCZ, :CO, :SZCZEGOLY, :PERSONEL, :STANOWISKO)");
const QString doWizyty =
    QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY, PERSONEL_ID, STANOWISKO) "
                   "SELECT w.PACJENT_ID, CAST(:CO AS VARCHAR(50)), CAST(:SZCZEGOLY AS VARCHAR(255)), "
                   "CAST(:PERSONEL AS INTEGER), CAST(:STANOWISKO AS VARCHAR(100)) "
                   "FROM WIZYTA w WHERE w.ID_WIZYTA = :KLUCZ AND w.PACJENT_ID IS NOT NULL");
const QString doWszystkich =
    QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY, PERSONEL_ID, STANOWISKO) "
                   "SELECT p.ID_PACJENT, CAST(:CO AS VARCHAR(50)), CAST(:SZCZEGOLY AS VARCHAR(255)), "
                   "CAST(:PERSONEL AS INTEGER), CAST(:STANOWISKO AS VARCHAR(100)) "
                   "FROM PACJENT p WHERE COALESCE(p.STAN, '') <> 'USUN'");

bool &zapisOdczytow()
{
    static bool wlaczony = true;
    return wlaczony;
}

// One read to log: the statement with its values, who and where as the program's connection knows
// them at the moment of the read, and that connection's settings.
struct Wpis {
    QString sql;
    int klucz = 0;
    QString co, szczegoly;
    int personel = 0; // 0: the database takes it from the connection's context (nobody when none)
    QString stanowisko;
    QString baza, uzytkownik, haslo, rola, zestaw;
};

// The text columns are cut to their width rather than refusing the entry.
void wykonaj(db::Transaction &t, const Wpis &w)
{
    db::Statement st(t, w.sql);
    if (w.klucz > 0)
        st.param(QStringLiteral("KLUCZ")).setInt(w.klucz);
    st.param(QStringLiteral("CO")).setString(w.co.left(50));
    const auto tekst = [&st](const char *nazwa, const QString &wartosc, int dlugosc) {
        if (wartosc.isEmpty())
            st.param(QString::fromLatin1(nazwa)).setNull();
        else
            st.param(QString::fromLatin1(nazwa)).setString(wartosc.left(dlugosc));
    };
    tekst("SZCZEGOLY", w.szczegoly, 255);
    tekst("STANOWISKO", w.stanowisko, 100);
    if (w.personel > 0)
        st.param(QStringLiteral("PERSONEL")).setInt(w.personel);
    else
        st.param(QStringLiteral("PERSONEL")).setNull();
    st.execute();
}

bool dopisz(db::Connection &connection, const Wpis &w)
{
    if (!zapisOdczytow())
        return true;
    try {
        db::Transaction writing(connection);
        writing.start();
        wykonaj(writing, w);
        writing.commit();
        return true;
    } catch (const std::exception &e) {
        core::dopisz_do_dziennika(zrodlo, core::tresc_wyjatku(e));
        return false;
    }
}

// The reads of the windows are written by a thread of their own on an attachment of its own, so that
// opening a record never waits for the commit that makes its entry durable; what gathered meanwhile
// goes in one transaction.
class Pisarz
{
public:
    ~Pisarz() { zakoncz(); }

    void dodaj(Wpis wpis)
    {
        std::lock_guard lock(m_mutex);
        if (!m_watek.joinable())
            m_watek = std::thread([this] { petla(); });
        m_kolejka.push_back(std::move(wpis));
        ++m_oczekujace;
        m_zmiana.notify_all();
    }

    void poczekaj()
    {
        std::unique_lock lock(m_mutex);
        m_pospiech = m_oczekujace > 0;
        m_zmiana.notify_all();
        m_zmiana.wait(lock, [this] { return m_oczekujace == 0; });
    }

    void zakoncz()
    {
        {
            std::lock_guard lock(m_mutex);
            m_koniec = true;
            m_zmiana.notify_all();
        }
        if (m_watek.joinable())
            m_watek.join();
        std::lock_guard lock(m_mutex);
        m_koniec = false;
    }

private:
    void petla()
    {
        std::unique_ptr<db::Connection> polaczenie;
        for (;;) {
            std::deque<Wpis> partia;
            {
                std::unique_lock lock(m_mutex);
                const auto ready = [this] { return m_koniec || !m_kolejka.empty(); };
                // An attachment is kept for a moment after a write (the next read usually follows
                // soon), then let go: a second program must not find the database in use by the log.
                if (polaczenie && !m_zmiana.wait_for(lock, std::chrono::seconds(1), ready)) {
                    lock.unlock();
                    rozlacz(polaczenie);
                    continue;
                }
                m_zmiana.wait(lock, ready);
                if (m_kolejka.empty())
                    break;
                // Reads come in bursts (a list of windows, a printout after an opening): what comes
                // within a fifth of a second goes in the same commit, unless somebody waits for it.
                m_zmiana.wait_for(lock, std::chrono::milliseconds(200),
                                  [this] { return m_koniec || m_pospiech; });
                m_pospiech = false;
                partia.swap(m_kolejka);
            }
            zapisz(polaczenie, partia);
            std::lock_guard lock(m_mutex);
            m_oczekujace -= int(partia.size());
            m_zmiana.notify_all();
        }
        rozlacz(polaczenie);
    }

    static void rozlacz(std::unique_ptr<db::Connection> &polaczenie)
    {
        try {
            if (polaczenie)
                polaczenie->close();
        } catch (const std::exception &) {
            // The attachment goes with the process in any case.
        }
        polaczenie.reset();
    }

    static void zapisz(std::unique_ptr<db::Connection> &polaczenie, const std::deque<Wpis> &partia)
    {
        const Wpis &pierwszy = partia.front();
        try {
            if (!polaczenie) {
                polaczenie = std::make_unique<db::Connection>();
                polaczenie->setDatabaseName(pierwszy.baza);
                polaczenie->setUserName(pierwszy.uzytkownik);
                polaczenie->setPassword(pierwszy.haslo);
                polaczenie->setRoleName(pierwszy.rola);
                polaczenie->setCharacterSet(pierwszy.zestaw);
            }
            polaczenie->open();
            db::Transaction writing(*polaczenie);
            writing.start();
            for (const Wpis &w : partia)
                wykonaj(writing, w);
            writing.commit();
        } catch (const std::exception &e) {
            core::zapisz_w_dzienniku(zrodlo, core::tresc_wyjatku(e));
            rozlacz(polaczenie);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_zmiana;
    std::deque<Wpis> m_kolejka;
    int m_oczekujace = 0;
    bool m_koniec = false;
    bool m_pospiech = false; // somebody waits: write what there is now
    std::thread m_watek;
};

Pisarz &pisarz()
{
    static Pisarz p;
    return p;
}

Wpis wpis(const QString &sql, int klucz, const QString &co, const QString &szczegoly,
          const db::Connection *polaczenie)
{
    Wpis w;
    w.sql = sql;
    w.klucz = klucz;
    w.co = co;
    w.szczegoly = szczegoly;
    if (core::Baza && polaczenie == &core::Baza->IB_Baza)
        w.personel = core::Baza->ID_login;
    if (polaczenie) {
        w.stanowisko = polaczenie->contextValue(QString::fromLatin1(core::kontekstStanowisko));
        w.baza = polaczenie->databaseName();
        w.uzytkownik = polaczenie->userName();
        w.haslo = polaczenie->password();
        w.rola = polaczenie->roleName();
        w.zestaw = polaczenie->characterSet();
    }
    return w;
}

void w_tle(const QString &sql, int klucz, const QString &co, const QString &szczegoly)
{
    if (!core::Baza || klucz <= 0 || !zapisOdczytow())
        return;
    pisarz().dodaj(wpis(sql, klucz, co, szczegoly, &core::Baza->IB_Baza));
}

} // namespace

void ustaw_zapis_odczytow(bool wlaczony)
{
    zapisOdczytow() = wlaczony;
}

void poczekaj_na_zapis_odczytow()
{
    pisarz().poczekaj();
}

void zakoncz_zapis_odczytow()
{
    pisarz().zakoncz();
}

bool zapisz_odczyt(db::Connection &connection, int idPacjenta, const QString &co, const QString &szczegoly)
{
    if (idPacjenta <= 0)
        return true;
    return dopisz(connection, wpis(doPacjenta, idPacjenta, co, szczegoly, &connection));
}

void zapisz_odczyt(int idPacjenta, const QString &co, const QString &szczegoly)
{
    w_tle(doPacjenta, idPacjenta, co, szczegoly);
}

void zapisz_odczyt_wizyty(int idWizyty, const QString &co, const QString &szczegoly)
{
    w_tle(doWizyty, idWizyty, co, szczegoly);
}

bool zapisz_odczyt_wszystkich(db::Connection &connection, const QString &co, const QString &szczegoly)
{
    return dopisz(connection, wpis(doWszystkich, 0, co, szczegoly, &connection));
}

} // namespace kalvora::audit
