/*
 * Fills core::okna() with functions that build a window on the stack, load its data and run it
 * modally, so that one folder can open another's window without including its header. They differ
 * mainly in what a failed loading means: some then show nothing, some show the window all the
 * same, and some hand the failure back to the caller. The functions have to be installed before
 * the first caller looks for them.
 */
#include "app/okna.h"

#include "administration/konfiguracja.h"
#include "appointments/terminarz.h"
#include "audit/dziennik_pacjenta.h"
#include "audit/odczyt.h"
#include "core/okna.h"
#include "database/kopia_ekran.h"
#include "database/narzedzia.h"
#include "eprescriptions/e_recepty_okno.h"
#include "insurance/weryfikacja_wizyty.h"
#include "patients/wizyta.h"
#include "prescriptions/leki_wizyta.h"
#include "prescriptions/recepty_zakres.h"
#include "referrals/skierowanie_specjalista.h"
#include "visits/badanie.h"

#include <QAction>

namespace kalvora::app
{

void zainstaluj_okna()
{
    core::Okna &o = core::okna();
    o.dziennikPacjenta = [](QWidget *parent, int idPacjenta) {
        audit::TF_dziennik okno(parent);
        if (okno.zaladuj_dane(idPacjenta))
            okno.exec();
    };
    o.eRecepty = eprescriptions::wystaw_e_recepty;
    o.listaPacjentow = [](QWidget *parent) {
        patients::TF_wizyta okno(parent);
        if (okno.zaladuj_dane(0))
            okno.exec();
    };
    o.konfiguracja = [](QWidget *parent) {
        administration::TF_konfiguracja okno(parent);
        okno.zaladuj_dane();
        okno.exec();
    };
    o.narzedzia = [](QWidget *parent) {
        database::TF_narzedzia okno(parent);
        okno.exec();
    };
    // A restore needs the database to itself: the log of reads lets go of its attachment first.
    o.kopiaBazy = [](int co) {
        audit::zakoncz_zapis_odczytow();
        return database::okno_kopii(co);
    };
    o.badanie = [](QWidget *parent, int idPacjenta) {
        visits::TF_badanie okno(parent);
        okno.zaladuj_dane(idPacjenta);
        okno.exec();
    };
    o.lekiWizyty = [](QWidget *parent, int idWizyty) {
        prescriptions::TF_leki_wizyta okno(parent);
        // False tells the caller that nothing was shown. True says only that the window was open,
        // not that anything was changed in it.
        if (!okno.zaladuj_dane(idWizyty))
            return false;
        okno.exec();
        return true;
    };
    o.dokumentyWizyty = [](QWidget *parent, int idWizyty) {
        referrals::TF_skierowanie_specjalista okno(parent);
        if (!okno.zaladuj_dane(idWizyty))
            return false;
        okno.exec();
        return true;
    };
    o.weryfikacjaWizyty = &insurance::TWeryfikacjaWizyty::uruchom;
    o.pulaRecept = [](QWidget *parent) {
        prescriptions::TF_recepty_zakres okno(parent);
        if (okno.zaladuj_dane())
            okno.exec();
    };
    o.terminarz = [](QWidget *parent) {
        appointments::TF_terminarz okno(parent);
        if (okno.zaladuj_dane())
            okno.exec();
    };
    o.wyborPacjenta = [](QWidget *parent) {
        patients::TF_wizyta okno(parent);
        // The window is the same one the patient list uses; the mode is switched on before the
        // loading and the showing.
        okno.tryb_wyboru();
        // 0 stands for no choice: the loading failed or the window was closed without accepting.
        // Otherwise the chosen patient is read while the window object still exists.
        if (!okno.zaladuj_dane(0) || okno.exec() != QDialog::Accepted)
            return 0;
        return okno.wybrany();
    };
    // The visit window is shown whatever its loading answered, as from the patient list.
    o.wizytaPacjenta = [](QWidget *parent, int idPacjenta, bool nowaWizyta) {
        visits::TF_badanie okno(parent);
        okno.zaladuj_dane(idPacjenta);
        // A new visit starts through the window's own action, so whatever the window connects to
        // it runs here too. A visit that is already open is kept, and the trigger comes before
        // exec(), so the window appears with the visit already started.
        if (nowaWizyta && okno.otwarta_wizyta() == 0)
            if (auto *nowa = okno.findChild<QAction *>(QStringLiteral("A_nowa_wizyta")))
                nowa->trigger();
        okno.exec();
        // Also true when no new visit was started.
        return true;
    };
}

} // namespace kalvora::app
