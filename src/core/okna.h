// The windows one folder opens in another folder: each is a function that the program fills in once at
// start-up (app/okna.cpp); a window of the same folder is opened directly. A member left empty is a
// window not installed, and its caller does nothing.
#pragma once

#include "core/weryfikacja_ubezpieczenia.h"

#include <QList>
#include <functional>

class QDialog;
class QWidget;

namespace kalvora::core
{

struct Okna {
    // The main window's "Przejdź do wizyty": the patient list (TF_wizyta) loaded with zaladuj_dane(0),
    // shown only when it loaded.
    std::function<void(QWidget *parent)> listaPacjentow;
    // The main window's "Konfiguracja" (TF_konfiguracja).
    std::function<void(QWidget *parent)> konfiguracja;
    // The main window's "Narzędzia" (TF_narzedzia).
    std::function<void(QWidget *parent)> narzedzia;
    // The data module's wykonaj_kopie_fb: the backup (0) or restore (1) window; true when it ended with OK.
    std::function<bool(int co)> kopiaBazy;
    // The patient list's "Wizyta": the patient's visit window (TF_badanie), shown whatever its loading
    // answered, so that a patient without visits starts one there.
    std::function<void(QWidget *parent, int idPacjenta)> badanie;
    // The visit window's F3 "Lekarstwa": the visit's drugs (TF_leki_wizyta); true when it loaded and was
    // shown.
    std::function<bool(QWidget *parent, int idWizyty)> lekiWizyty;
    // The visit window's F4 "Dokumenty": the visit's referrals (TF_skierowanie_specjalista); true when it
    // loaded and was shown.
    std::function<bool(QWidget *parent, int idWizyty)> dokumentyWizyty;
    // The visit window's insurance check (SpeedButton1 and after "Nowa wizyta"): its waiting dialog
    // over `okno`, one check of a window at a time; the outcome comes back through the request.
    std::function<void(QDialog *okno, const ZlecenieWeryfikacji &zlecenie)> weryfikacjaWizyty;
    // The configuration's "Recepty": the prescription-number pools (TF_recepty_zakres).
    std::function<void(QWidget *parent)> pulaRecept;

    // The appointment book's "Przyjmij": the patient's visit window (TF_badanie), with "Nowa wizyta"
    // started when `nowaWizyta`; true when the window loaded and was shown.
    std::function<bool(QWidget *parent, int idPacjenta, bool nowaWizyta)> wizytaPacjenta;
    // The patient list (TF_wizyta) as a chooser: the chosen patient's ID_PACJENT, 0 when none was chosen.
    std::function<int(QWidget *parent)> wyborPacjenta;
    // "Dziennik" of a patient: both logs of that patient's record.
    std::function<void(QWidget *parent, int idPacjenta)> dziennikPacjenta;
    // "e-Recepta" of the visit's drugs: the given WIZYTA_LEKI rows, each made one e-prescription;
    // true when something was issued or stored to wait for sending.
    std::function<bool(QWidget *parent, int idWizyty, const QList<int> &idLekow)> eRecepty;
    // "Terminarz": the appointment book.
    std::function<void(QWidget *parent)> terminarz;
};

// The program's one set.
Okna &okna();

} // namespace kalvora::core
