// Prescription numbers drawn on a connection and a thread of their own, so that the printout's other
// work goes on while the engine writes the claim to disk: the data sets are read while SP_RECEPTA
// claims the number, and the page is laid out while the claim is committed.
#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kalvora::db
{
class Connection;
}

namespace kalvora::prescriptions
{

class LosowanieNumeru
{
public:
    // The drawing connection opens as `wzor` is open (the same database, account and session context)
    // at the first draw.
    explicit LosowanieNumeru(const db::Connection &wzor);
    // Waits for a claim still being committed.
    ~LosowanieNumeru();
    LosowanieNumeru(const LosowanieNumeru &) = delete;
    LosowanieNumeru &operator=(const LosowanieNumeru &) = delete;

    // Starts claiming the next number of the default pools (SP_RECEPTA with RODZAJ 'T'); the previous
    // claim must have been waited for.
    void zacznij();

    struct Numer {
        bool wylosowany = false;
        // The drawing connection could not be opened: nothing was claimed.
        bool bez_polaczenia = false;
        int id = 0;
        QString numer;
        QString blad; // the engine's message when not drawn
    };
    // Waits until the number is claimed (not yet committed).
    Numer numer();
    // Waits for the claim's commit: true once the number is recorded as issued. False with the reason
    // when the commit failed; the claim is then rolled back and the number stays free.
    bool zapisany(QString &blad);

private:
    enum class Etap { Brak, Zlecone, Wylosowany, Koniec };
    void praca();
    void zakoncz_bezczynna();
    void zamknij();

    struct Polaczenie;
    std::unique_ptr<Polaczenie> polaczenie_; // lives on the thread only

    QString nazwa_, uzytkownik_, haslo_, rola_, zestaw_znakow_, personel_, stanowisko_;
    int dialekt_ = 3;
    int limit_polaczenia_ = 10;

    std::mutex mutex_;
    std::condition_variable zmiana_;
    Etap etap_ = Etap::Brak;
    bool stop_ = false;
    Numer wynik_;
    bool zapis_ok_ = false;
    QString blad_zapisu_;
    std::thread watek_;
};

} // namespace kalvora::prescriptions
