#include "prescriptions/losowanie_numeru.h"

#include "core/kontekst_polaczenia.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <chrono>

namespace kalvora::prescriptions
{

namespace
{
constexpr std::chrono::seconds bezczynnosc{2};
}

struct LosowanieNumeru::Polaczenie {
    db::Connection baza;
    db::Transaction transakcja{baza};
    std::unique_ptr<db::Statement> losowanie;
};

LosowanieNumeru::LosowanieNumeru(const db::Connection &wzor)
    : nazwa_(wzor.databaseName()), uzytkownik_(wzor.userName()), haslo_(wzor.password()),
      rola_(wzor.roleName()), zestaw_znakow_(wzor.characterSet()),
      personel_(wzor.contextValue(QString::fromLatin1(core::kontekstPersonel))),
      stanowisko_(wzor.contextValue(QString::fromLatin1(core::kontekstStanowisko))),
      dialekt_(wzor.sqlDialect()), limit_polaczenia_(wzor.connectTimeout()), watek_([this] { praca(); })
{
}

LosowanieNumeru::~LosowanieNumeru()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    zmiana_.notify_all();
    watek_.join();
}

void LosowanieNumeru::zacznij()
{
    {
        std::lock_guard lock(mutex_);
        etap_ = Etap::Zlecone;
        wynik_ = {};
        zapis_ok_ = false;
        blad_zapisu_.clear();
    }
    zmiana_.notify_all();
}

LosowanieNumeru::Numer LosowanieNumeru::numer()
{
    std::unique_lock lock(mutex_);
    zmiana_.wait(lock, [this] { return etap_ == Etap::Wylosowany || etap_ == Etap::Koniec; });
    return wynik_;
}

bool LosowanieNumeru::zapisany(QString &blad)
{
    std::unique_lock lock(mutex_);
    zmiana_.wait(lock, [this] { return etap_ == Etap::Koniec || etap_ == Etap::Brak; });
    blad = blad_zapisu_;
    return zapis_ok_;
}

void LosowanieNumeru::zakoncz_bezczynna()
{
    try {
        polaczenie_->transakcja.commit();
    } catch (const db::DbError &) {
        // Nothing was done in it; the next draw starts a new one.
    }
}

void LosowanieNumeru::praca()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            const auto zlecone = [this] { return stop_ || etap_ == Etap::Zlecone; };
            while (!zlecone()) {
                if (!polaczenie_ || !polaczenie_->transakcja.isActive()) {
                    zmiana_.wait(lock, zlecone);
                    continue;
                }
                // A transaction started for the next draw is ended when none follows soon: an open
                // transaction would keep the engine from collecting the old versions of every desk.
                if (!zmiana_.wait_for(lock, bezczynnosc, zlecone)) {
                    lock.unlock();
                    zakoncz_bezczynna();
                    lock.lock();
                }
            }
            if (etap_ != Etap::Zlecone)
                break;
        }
        Numer wynik;
        try {
            if (!polaczenie_) {
                auto nowe = std::make_unique<Polaczenie>();
                nowe->baza.setDatabaseName(nazwa_);
                nowe->baza.setUserName(uzytkownik_);
                nowe->baza.setPassword(haslo_);
                nowe->baza.setRoleName(rola_);
                nowe->baza.setCharacterSet(zestaw_znakow_);
                nowe->baza.setSqlDialect(dialekt_);
                nowe->baza.setConnectTimeout(limit_polaczenia_);
                // Whatever reads the session's context sees the same staff member and desk.
                if (!personel_.isEmpty())
                    nowe->baza.setContextValue(QString::fromLatin1(core::kontekstPersonel), personel_);
                if (!stanowisko_.isEmpty())
                    nowe->baza.setContextValue(QString::fromLatin1(core::kontekstStanowisko), stanowisko_);
                try {
                    nowe->baza.open();
                } catch (const db::DbError &) {
                    wynik.bez_polaczenia = true;
                    throw;
                }
                // Read committed: a transaction started ahead of its draw still sees the numbers
                // given back or claimed since it started.
                nowe->transakcja.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                            QStringLiteral("wait")});
                nowe->losowanie = std::make_unique<db::Statement>(
                    nowe->transakcja, QStringLiteral("SELECT p.ID_RECEPTA, p.NUMER FROM SP_RECEPTA('T') p"));
                polaczenie_ = std::move(nowe);
            }
            db::Statement &losowanie = *polaczenie_->losowanie;
            losowanie.open();
            if (losowanie.fetch()) {
                wynik.id = losowanie.field(QStringLiteral("ID_RECEPTA")).toInt();
                wynik.numer = losowanie.field(QStringLiteral("NUMER")).toString();
            }
            losowanie.close();
            wynik.wylosowany = true;
        } catch (const db::DbError &e) {
            wynik.wylosowany = false;
            wynik.id = 0;
            wynik.numer.clear();
            wynik.blad = e.message();
        }
        {
            std::lock_guard lock(mutex_);
            wynik_ = wynik;
            etap_ = Etap::Wylosowany;
        }
        zmiana_.notify_all();

        bool zapisano = false;
        QString blad = wynik.blad;
        if (polaczenie_) {
            try {
                if (wynik.wylosowany)
                    polaczenie_->transakcja.commit();
                else if (polaczenie_->transakcja.isActive())
                    polaczenie_->transakcja.rollback();
                zapisano = wynik.wylosowany;
            } catch (const db::DbError &e) {
                blad = e.message();
                try {
                    if (polaczenie_->transakcja.isActive())
                        polaczenie_->transakcja.rollback();
                } catch (const db::DbError &) {
                    // The engine drops the transaction with the connection; the claim is undone either way.
                }
            }
        }
        {
            std::lock_guard lock(mutex_);
            zapis_ok_ = zapisano;
            blad_zapisu_ = blad;
            etap_ = Etap::Koniec;
        }
        zmiana_.notify_all();
        if (!zapisano)
            zamknij();
        // The next prescription of a series finds its transaction started (a synchronous write of the
        // database header) and only claims its number.
        if (polaczenie_) {
            try {
                polaczenie_->transakcja.start();
            } catch (const db::DbError &) {
                // The next draw starts it, and reports what still fails.
            }
        }
    }
    zamknij();
}

void LosowanieNumeru::zamknij()
{
    // After a failure the next draw attaches afresh: a connection the server dropped does not come back.
    // Closed on the thread that opened it.
    polaczenie_.reset();
}

} // namespace kalvora::prescriptions
