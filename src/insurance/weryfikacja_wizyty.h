// The insurance check of a visit in the visit window: a worker thread logs in to eWUŚ, checks the PESEL
// and logs out while a waiting dialog says how far it got; the window's thread stores the WIZYTA_EWUS row
// in the transaction the window gave and hands the outcome back to the window.
#pragma once

#include "core/weryfikacja_ubezpieczenia.h"
#include "insurance/lq_ewus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QThread;

namespace kalvora::db
{
class Transaction;
}

namespace kalvora::insurance
{

// Everything the worker needs, taken on the window's thread before it starts: plain values only, so
// that no data set, connection or widget is ever touched off that thread.
struct DaneWeryfikacji {
    QString AUserName;
    QString APassword;
    QString AIdentyfikator;
    bool ALekarz = false;
    QString AOddzialNFZ;
    QString pesel;
    int pacjentId = 0;
    // The open visit of the window, 0 when it has none.
    int wizytaId = 0;
    EwusSettings ustawienia;
};

// What the worker brings back to the window's thread.
struct WynikWeryfikacji {
    enum class Rodzaj {
        Przerwana,      // stopped before it began
        BrakPolaczenia, // the login failed
        Sprawdzona,     // a result came back
        Blad,           // an error after the login
    };
    Rodzaj rodzaj = Rodzaj::Przerwana;
    TDanePacjenta dane;
    QString raw;
    QString tekst;
    // The technical reason of a failure, for error.txt, and the user's words for it.
    QString blad;
    QString komunikat;
};

// "Ubezpieczony", "NIE UBEZPIECZONY", "Brak w ewidencji systemu EWUŚ" or "Brak numeru PESEL".
QString tekst_wyniku(TDataCheckRes res);

// The pauses of the worker (one second each); tests put in their own. Returns the previous one; an
// empty one restores the real wait.
using PauzaWeryfikacji = std::function<void(int ms)>;
PauzaWeryfikacji ustaw_pauze_weryfikacji(PauzaWeryfikacji pauza);

// The worker's steps, on whatever thread calls it: the exchanges with the service, the pauses and the
// dialog's texts (through `tekst`). `stop` is looked at once, before anything begins. A failure's
// words stay in the dialog for a pause, as a result's do.
WynikWeryfikacji przeprowadz_weryfikacje(const DaneWeryfikacji &dane, const std::atomic<bool> &stop,
                                         const std::function<void(const QString &)> &tekst,
                                         const PauzaWeryfikacji &pauza);

// The longest texts of an answer the columns of WIZYTA_EWUS hold (PODPIS the raw answer, INFO, DATA_EWUS,
// ID_OPERACJI); a longer one is cut, not refused, so the check is kept whatever the service wrote.
constexpr int najdluzszy_podpis = 3000;
constexpr int najdluzsze_info = 50;
constexpr int najdluzsza_data_ewus = 100;
constexpr int najdluzszy_id_operacji = 100;

// Inserts the row of a check into `transakcja`, which stays open (the card's reopening commits it). A
// failure is rolled back, logged and shown as the query routines do; false then.
bool zapisz_weryfikacje(db::Transaction &transakcja, const DaneWeryfikacji &dane,
                        const WynikWeryfikacji &wynik);

// The check of one visit window (its JvThread1 and JvThreadAnimateDialog1), a child of the window:
// one check at a time; closing the window while one runs waits for its end and its row.
class TWeryfikacjaWizyty : public QObject
{
    Q_OBJECT
public:
    // The visit window's check (core/okna.h): starts a check with the request's values unless one of
    // the window runs.
    static void uruchom(QDialog *okno, const core::ZlecenieWeryfikacji &zlecenie);
    // The window's check, null before its first one.
    static TWeryfikacjaWizyty *okna(const QDialog &okno);

    explicit TWeryfikacjaWizyty(QDialog &okno);
    ~TWeryfikacjaWizyty() override;

    bool trwa() const { return watek != nullptr; }

    // The waiting dialog while a check runs (null otherwise), its text and its cancel button.
    QPointer<QDialog> JvThreadAnimateDialog1;
    QPointer<QLabel> tekst;
    QPointer<QPushButton> anuluj;

signals:
    // The worker's next text for the dialog; delivered on the window's thread.
    void nowy_tekst(const QString &tekst);
    // The check has ended, its outcome is stored and handed to the window (or shown as an error).
    void zakonczona();

private:
    void start(const core::ZlecenieWeryfikacji &zlecenie);
    void pokaz_dialog();
    void JvThreadAnimateDialog1PressCancel();
    void JvThread1Finish();
    // Waits, without user input, for a running check to end, so that its row is stored before the
    // window goes.
    void czekaj_na_koniec();

    QDialog &okno;
    QThread *watek = nullptr;
    DaneWeryfikacji dane;
    db::Transaction *transakcja = nullptr;
    std::function<void(const core::WynikWeryfikacjiWizyty &)> zakonczenie;
    std::shared_ptr<WynikWeryfikacji> wynik;
    std::shared_ptr<std::atomic<bool>> stop;
};

} // namespace kalvora::insurance
