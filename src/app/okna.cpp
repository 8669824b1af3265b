#include "app/okna.h"

#include "app/hooks.h"
#include "appointments/ical.h"
#include "appointments/terminarz.h"
#include "core/okna.h"
#include "patients/wizyta.h"
#include "visits/badanie.h"

#include <QAction>

namespace kalvora::app
{

void zainstaluj_okna()
{
    core::Okna &o = core::okna();
    o.terminarz = [](QWidget *parent) {
        appointments::TF_terminarz okno(parent);
        if (okno.zaladuj_dane())
            okno.exec();
    };
    o.wyborPacjenta = [](QWidget *parent) {
        patients::TF_wizyta okno(parent);
        okno.tryb_wyboru();
        if (!okno.zaladuj_dane(0) || okno.exec() != QDialog::Accepted)
            return 0;
        return okno.wybrany;
    };
    // The visit window is shown whatever its loading answered, as from the patient list.
    o.wizytaPacjenta = [](QWidget *parent, int idPacjenta, bool nowaWizyta) {
        visits::TF_badanie okno(parent);
        okno.zaladuj_dane(idPacjenta);
        if (nowaWizyta && okno.NOWA_WIZYTA == 0)
            okno.A_nowa_wizyta->trigger();
        okno.exec();
        return true;
    };
    hooks().polecenia.push_back(
        {QStringLiteral("--export-ics"), QStringLiteral("DOCTOR_LOGIN FROM TO FILE"),
         QStringLiteral("wizyty lekarza z terminarza od FROM do TO (RRRR-MM-DD) do pliku iCalendar FILE"),
         na_strumieniach(appointments::eksportIcsHeadless)});
}

} // namespace kalvora::app
