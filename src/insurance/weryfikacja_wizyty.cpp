/*
 * Checks a visit's patient in eWUŚ on a worker thread while a small progress dialog is shown, and
 * stores the outcome as a row in WIZYTA_EWUS. Each window has one TWeryfikacjaWizyty: uruchom
 * finds or creates it, start copies the order and prepares the thread, and przeprowadz_weryfikacje
 * logs in, checks and logs out there. JvThread1Finish then takes the result, writes to the
 * database and tells the user. The two threads share only the result, read after the worker has
 * ended, and an atomic stop flag. The signal zakonczona comes last and releases a window that is
 * waiting to close.
 */
#include "insurance/weryfikacja_wizyty.h"

#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace kalvora::insurance
{

namespace
{

// Both dates come from the database server, so a check is recorded as valid for the day on which
// it was stored, whatever the workstation's clock says.
const QString insertEwus =
    QStringLiteral("INSERT INTO WIZYTA_EWUS (WIZYTA_ID, PACJENT_ID, DATA_WERYFIKACJI,DATA_WAZNOSCI, PODPIS, "
                   "INFO, DATA_EWUS,ID_OPERACJI)\n"
                   "VALUES (:WIZYTA_ID, :PACJENT_ID,current_date, current_date, :PODPIS, :INFO,:DATA_EWUS,"
                   ":ID_OPERACJI)");

// This name is also the key by which okna finds the object in its window, and the source given in
// the log.
const QString nazwaWatku = QStringLiteral("JvThread1");

// Blocks the thread that calls it, so it belongs on the worker and not in the window's thread.
void czekaj(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

// A local static is built on first use, so it does not depend on the order in which other files'
// globals are initialised. There is no lock: the worker gets a copy from start and does not come
// here.
PauzaWeryfikacji &pauza()
{
    static PauzaWeryfikacji p = czekaj;
    return p;
}

// A failed check told to the user in the program's standard message, with the reason in the user's
// words.
void pokaz_niepowodzenie(QMessageBox::Icon ikona, const QString &powod)
{
    core::showMessage({QStringLiteral("Kalvora"),
                       QStringLiteral("Weryfikacja w systemie EWUŚ nie powiodła się.\n%1").arg(powod), ikona,
                       QMessageBox::Ok});
}

// The text of an exception thrown on the worker (the client's messages are UTF-8).
QString tresc(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The last text answers dcrBlad, the value a TDanePacjenta starts with.
QString tekst_wyniku(TDataCheckRes res)
{
    switch (res) {
    case dcrBrakWCWU:
        return QStringLiteral("Brak w ewidencji systemu EWUŚ");
    case dcrOK:
        return QStringLiteral("Ubezpieczony");
    case dcrNieUbezpieczony:
        return QStringLiteral("NIE UBEZPIECZONY");
    case dcrBlad:
        break;
    }
    return QStringLiteral("Brak numeru PESEL");
}

// Returns the previous pause so that the caller can put it back later. An empty function restores
// the default, which keeps the stored one callable.
PauzaWeryfikacji ustaw_pauze_weryfikacji(PauzaWeryfikacji p)
{
    if (!p)
        p = czekaj;
    return std::exchange(pauza(), std::move(p));
}

// Runs on the worker and touches neither widgets nor the database: progress leaves through tekst
// and the outcome through the returned value. The stop flag is read once, before anything is sent;
// a later cancel does not interrupt the exchange.
WynikWeryfikacji przeprowadz_weryfikacje(const DaneWeryfikacji &dane, const std::atomic<bool> &stop,
                                         const std::function<void(const QString &)> &tekst,
                                         const PauzaWeryfikacji &czekaj_sekunde)
{
    WynikWeryfikacji wynik;
    if (stop)
        return wynik;
    Tlq_eWUS klient(dane.ustawienia);
    tekst(QStringLiteral("Logowanie..."));
    try {
        // A failed login needs no Logout: without both ids there is no session to close, and
        // Logout would send nothing.
        if (!klient.Login(dane.AUserName, dane.APassword, dane.AIdentyfikator, dane.ALekarz,
                          dane.AOddzialNFZ)) {
            tekst(QStringLiteral("Brak połączenia"));
            wynik.rodzaj = WynikWeryfikacji::Rodzaj::BrakPolaczenia;
            wynik.blad = klient.LoginErrMsg();
            wynik.komunikat = opis_bledu_ewus(klient.LoginErrRodzaj(), wynik.blad);
            tekst(wynik.komunikat);
            czekaj_sekunde(1000);
            return wynik;
        }
        tekst(QStringLiteral("Zalogowany: weryfikacja nr PESEL..."));
        czekaj_sekunde(1000);
        wynik.dane = klient.Sprawdz(dane.pesel, wynik.raw);
        tekst(QStringLiteral("OK - wylogowanie"));
        czekaj_sekunde(1000);
        // Logout swallows a TEwusError itself, so a failed logout does not spoil a check that has
        // already succeeded.
        klient.Logout();
        wynik.tekst = tekst_wyniku(wynik.dane.res);
        wynik.rodzaj = WynikWeryfikacji::Rodzaj::Sprawdzona;
        tekst(wynik.tekst);
        czekaj_sekunde(1000);
    } catch (const TEwusError &e) {
        // The session is closed even so: the service keeps only a few open per account.
        klient.Logout();
        // Starts from an empty result, so that nothing gathered before the failure is taken for an
        // answer.
        wynik = WynikWeryfikacji();
        wynik.rodzaj = WynikWeryfikacji::Rodzaj::Blad;
        wynik.blad = tresc(e);
        wynik.komunikat = opis_bledu_ewus(e.rodzaj(), wynik.blad);
    } catch (const std::exception &e) {
        klient.Logout();
        wynik = WynikWeryfikacji();
        wynik.rodzaj = WynikWeryfikacji::Rodzaj::Blad;
        wynik.blad = tresc(e);
        wynik.komunikat = opis_bledu_ewus(TEwusError::Rodzaj::Inny, wynik.blad);
    } catch (...) {
        // The last handler is needed because an exception leaving the thread's function would end
        // the program.
        klient.Logout();
        wynik = WynikWeryfikacji();
        wynik.rodzaj = WynikWeryfikacji::Rodzaj::Blad;
        wynik.blad = QStringLiteral("Nieznany błąd");
        wynik.komunikat = opis_bledu_ewus(TEwusError::Rodzaj::Inny, wynik.blad);
    }
    if (wynik.rodzaj == WynikWeryfikacji::Rodzaj::Blad) {
        tekst(wynik.komunikat);
        czekaj_sekunde(1000);
    }
    return wynik;
}

// Returns false after logging a database error; other exceptions go on to the caller. It does not
// commit.
bool zapisz_weryfikacje(db::Transaction &transakcja, const DaneWeryfikacji &dane,
                        const WynikWeryfikacji &wynik)
{
    const QString nazwa = QStringLiteral("p_ewus_zapisz");
    try {
        db::Statement p_ewus_zapisz(transakcja, insertEwus);
        // An already active transaction is used as it is, so the row shares the fate of the other
        // changes in it.
        if (!transakcja.isActive())
            transakcja.start();
        p_ewus_zapisz.param(QStringLiteral("WIZYTA_ID")).setInt(dane.wizytaId);
        p_ewus_zapisz.param(QStringLiteral("PACJENT_ID")).setInt(dane.pacjentId);
        // A whole fault answer can be longer than the column: its beginning says what went wrong.
        p_ewus_zapisz.param(QStringLiteral("PODPIS")).setString(wynik.raw.left(najdluzszy_podpis));
        p_ewus_zapisz.param(QStringLiteral("INFO")).setString(wynik.tekst.left(najdluzsze_info));
        p_ewus_zapisz.param(QStringLiteral("DATA_EWUS"))
            .setString(wynik.dane.data.left(najdluzsza_data_ewus));
        p_ewus_zapisz.param(QStringLiteral("ID_OPERACJI"))
            .setString(wynik.dane.stepel.left(najdluzszy_id_operacji));
        p_ewus_zapisz.execute();
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(nazwa, e.message(), &transakcja);
        return false;
    }
}

TWeryfikacjaWizyty *TWeryfikacjaWizyty::okna(const QDialog &okno)
{
    return okno.findChild<TWeryfikacjaWizyty *>(nazwaWatku, Qt::FindDirectChildrenOnly);
}

// A request made while a check is still running in the same window is dropped, not queued.
void TWeryfikacjaWizyty::uruchom(QDialog *okno, const core::ZlecenieWeryfikacji &zlecenie)
{
    if (!okno)
        return;
    TWeryfikacjaWizyty *w = okna(*okno);
    if (!w)
        w = new TWeryfikacjaWizyty(*okno);
    if (!w->trwa())
        w->start(zlecenie);
}

// The window is the parent, so the object goes with it. Connecting to finished makes closing the
// window wait for a running check.
TWeryfikacjaWizyty::TWeryfikacjaWizyty(QDialog &okno_) : QObject(&okno_), okno(okno_)
{
    setObjectName(nazwaWatku);
    connect(&okno, &QDialog::finished, this, &TWeryfikacjaWizyty::czekaj_na_koniec);
}

TWeryfikacjaWizyty::~TWeryfikacjaWizyty()
{
    // The window is going without having been closed: its data sets are gone, so the outcome is
    // dropped, but the worker (which touches none of them) must end before its objects do.
    if (watek) {
        // The flag is set before the thread can be started below, so a worker that had not begun
        // returns at once without logging in.
        stop->store(true);
        if (!watek->isRunning() && !watek->isFinished())
            watek->start();
        // Destroying a QThread that is still running aborts the program, and the worker emits a
        // signal of this object; both require the wait.
        watek->wait();
        delete watek;
    }
}

void TWeryfikacjaWizyty::start(const core::ZlecenieWeryfikacji &zlecenie)
{
    dane = DaneWeryfikacji();
    dane.AUserName = zlecenie.osoba.AUserName;
    dane.APassword = zlecenie.osoba.APassword;
    dane.AIdentyfikator = zlecenie.osoba.AIdentyfikator;
    dane.ALekarz = zlecenie.osoba.ALekarz;
    dane.AOddzialNFZ = zlecenie.osoba.AOddzialNFZ;
    dane.pesel = zlecenie.pesel;
    dane.pacjentId = zlecenie.pacjentId;
    dane.wizytaId = zlecenie.wizytaId;
    transakcja = zlecenie.transakcja;
    zakonczenie = zlecenie.zakonczona;
    // Read again at each start, so a change in setup.ini applies from the next check.
    dane.ustawienia = readEwusSettings(core::sciezka_setup_ini(), core::odszyfruj_haslo);

    wynik = std::make_shared<WynikWeryfikacji>();
    stop = std::make_shared<std::atomic<bool>>(false);
    // Copied here, in the window's thread, so that a later ustaw_pauze_weryfikacji cannot change
    // the function while the worker is using it.
    const PauzaWeryfikacji czekaj_sekunde = pauza();
    // The worker gets its own copies of the data and of the shared pointers. It uses this only to
    // emit nowy_tekst, which Qt queues to the label because the label lives in another thread.
    watek = QThread::create([this, d = dane, w = wynik, s = stop, czekaj_sekunde] {
        *w = przeprowadz_weryfikacje(
            d, *s, [this](const QString &t) { emit nowy_tekst(t); }, czekaj_sekunde);
    });
    watek->setObjectName(QStringLiteral("JvThread1Execute"));
    connect(watek, &QThread::finished, this, &TWeryfikacjaWizyty::JvThread1Finish);
    pokaz_dialog();
    // The worker begins once the dialog is up; a press of "Anuluj" before then stops it at its start.
    QThread *ten = watek;
    QMetaObject::invokeMethod(
        this,
        [this, ten] {
            // By the time this queued call runs, the thread may have been replaced or deleted. The
            // pointers are compared first, so ten is used only while it is still the current
            // thread.
            if (watek == ten && !ten->isRunning() && !ten->isFinished())
                ten->start(QThread::LowestPriority);
        },
        Qt::QueuedConnection);
}

void TWeryfikacjaWizyty::pokaz_dialog()
{
    auto *d = new QDialog(&okno);
    d->setObjectName(QStringLiteral("JvThreadAnimateDialog1"));
    d->setWindowTitle(QStringLiteral("Ewuś - weryfikacja"));
    d->setModal(false);
    auto *uklad = new QVBoxLayout(d);
    // Files flying from folder to folder would say the same: work is going on.
    auto *animacja = new QProgressBar(d);
    animacja->setObjectName(QStringLiteral("animacja"));
    // Equal limits of zero make Qt show a busy bar without a percentage, since the length of the
    // exchange is not known.
    animacja->setRange(0, 0);
    animacja->setTextVisible(false);
    auto *napis = new QLabel(QStringLiteral("Próba nawiązania połączenia"), d);
    napis->setObjectName(QStringLiteral("tekst"));
    napis->setAlignment(Qt::AlignCenter);
    napis->setMinimumWidth(280);
    auto *przycisk = new QPushButton(QStringLiteral("Anuluj"), d);
    przycisk->setObjectName(QStringLiteral("Anuluj"));
    uklad->addWidget(animacja);
    uklad->addWidget(napis);
    uklad->addWidget(przycisk, 0, Qt::AlignHCenter);
    connect(this, &TWeryfikacjaWizyty::nowy_tekst, napis, &QLabel::setText);
    connect(przycisk, &QPushButton::clicked, this, &TWeryfikacjaWizyty::JvThreadAnimateDialog1PressCancel);
    // Closing the dialog with Esc or from its title bar emits rejected and counts as pressing the
    // button.
    connect(d, &QDialog::rejected, this, &TWeryfikacjaWizyty::JvThreadAnimateDialog1PressCancel);
    JvThreadAnimateDialog1 = d;
    tekst = napis;
    anuluj = przycisk;
    d->show();
}

void TWeryfikacjaWizyty::JvThreadAnimateDialog1PressCancel()
{
    // Only a worker that has not begun stops; one under way runs to its end and stores its row.
    if (stop)
        stop->store(true);
    if (anuluj)
        anuluj->setEnabled(false);
}

// Runs in the window's thread, through the queued finished signal. The order matters: wait for the
// thread, delete it, clear the pointer, and only then read the result and open messages.
void TWeryfikacjaWizyty::JvThread1Finish()
{
    if (!watek)
        return;
    watek->wait();
    delete watek;
    watek = nullptr;
    if (JvThreadAnimateDialog1) {
        JvThreadAnimateDialog1->hide();
        JvThreadAnimateDialog1->deleteLater();
    }
    // A copy, so the code below does not depend on wynik, which the next start replaces.
    const WynikWeryfikacji w = *wynik;
    const auto oddaj = [this](const QString &stan) {
        if (zakonczenie)
            zakonczenie({stan, true});
    };
    try {
        switch (w.rodzaj) {
        case WynikWeryfikacji::Rodzaj::Przerwana:
            oddaj(QString());
            break;
        case WynikWeryfikacji::Rodzaj::BrakPolaczenia:
            if (!w.blad.isEmpty())
                core::zapisz_w_dzienniku(nazwaWatku, w.blad);
            oddaj(QStringLiteral("Brak połączenia"));
            pokaz_niepowodzenie(QMessageBox::Warning, w.komunikat);
            break;
        case WynikWeryfikacji::Rodzaj::Sprawdzona:
            // The visit's new state is handed back only once the row has been stored; without a
            // transaction nothing is written.
            if (transakcja && zapisz_weryfikacje(*transakcja, dane, w))
                oddaj(QStringLiteral("EWUŚ - ") + w.tekst);
            break;
        case WynikWeryfikacji::Rodzaj::Blad:
            core::zapisz_w_dzienniku(nazwaWatku, w.blad);
            pokaz_niepowodzenie(QMessageBox::Critical, w.komunikat);
            break;
        }
    } catch (const std::exception &e) {
        core::zapisz_w_dzienniku(nazwaWatku, core::tresc_wyjatku(e));
        core::showMessage(
            {QStringLiteral("Kalvora"), core::tresc_wyjatku(e), QMessageBox::Critical, QMessageBox::Ok});
    }
    // Must be reached after every outcome, including the exceptions caught above, because
    // czekaj_na_koniec leaves its loop on this signal alone.
    emit zakonczona();
}

// Holds up the closing of the window until the outcome has been dealt with. It needs an event loop
// and not a plain wait on the thread: both the worker's start and JvThread1Finish arrive as queued
// events. User input is held back meanwhile.
void TWeryfikacjaWizyty::czekaj_na_koniec()
{
    if (!watek)
        return;
    QEventLoop petla;
    connect(this, &TWeryfikacjaWizyty::zakonczona, &petla, &QEventLoop::quit);
    petla.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kalvora::insurance
