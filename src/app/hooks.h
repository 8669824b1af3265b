// Where the subsystems plug into the start-up and the login: the post-login tasks that live in other
// folders, and the first start and headless commands. Each is empty until its subsystem installs it;
// the windows the main window opens are in core/okna.h.
#pragma once

#include "app/wersja.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTextStream;
class QWidget;

namespace kalvora::app
{

// The eWUŚ account as stored in EWUS_DANE, password deciphered.
struct KontoEwus {
    QString uzytkownik;
    QString haslo;
    QString zaklad_opieki;
    bool czy_lekarz = false;
    QString kod_oddzialu;
};

// What a login to eWUŚ (followed by a log-out when it succeeded) gave.
struct WynikTestuEwus {
    bool zalogowany = false;
    bool aktywny = false;
    QString informacja;
};

struct Hooks {
    // Post-login tasks, run in this order with the login dialog on screen (the pool warning and the
    // closing of old visits are the program's own and always run):
    // 1. the schema upgrade run (TF_Aktualizacje, Spr_aktualizacje);
    std::function<void()> aktualizacjaBazy;
    // 3. the eWUŚ account test, only when automatic verification is on;
    std::function<WynikTestuEwus(const KontoEwus &)> testKontaEwus;
    // 5. the new-version notice (TF_nowsza_wersja.zaladuj_dane with the version text and number).
    std::function<void(const QString &wersja, int numer)> nowszaWersja;
    // Sends the e-prescriptions that wait for the service (after the login, once the database is current).
    std::function<void()> wyslijOczekujaceERecepty;

    // At start-up, before the main window shows, when setup.ini names a local database file that does
    // not exist: creates it (and its first account). False leaves the program running without it.
    std::function<bool(QWidget *parent, const QString &sciezka)> pierwszeUruchomienie;

    // Headless commands ("--create-database"): run instead of the windows with their own arguments,
    // already checked against the synopsis; the result is the exit code.
    struct Polecenie {
        QString opcja; // "--backup"
        QString
            argumenty; // the synopsis of its arguments: "" none, "FILE" one required, "[DIR]" one optional
        QString opis;  // one line for the usage text
        std::function<int(const QStringList &argumenty)> uruchom;
    };
    std::vector<Polecenie> polecenia;
};

// The one set of hooks of the running program.
Hooks &hooks();

// A headless command that needs only its arguments and the standard output and error streams.
std::function<int(const QStringList &)> na_strumieniach(int (*polecenie)(const QStringList &, QTextStream &,
                                                                         QTextStream &));

} // namespace kalvora::app
