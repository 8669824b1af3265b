/*
 * Lets the visit window open a modal referral window; when loading fails it answers false and the
 * window is never shown.
 */
#include "app/okna_skierowan.h"

#include "referrals/skierowanie_specjalista.h"
#include "visits/edytory_wizyty.h"

namespace kalvora::app
{

void podlacz_okna_skierowan()
{
    visits::edytory_wizyty().dokumenty = [](QWidget *parent, int idWizyty) {
        referrals::TF_skierowanie_specjalista okno(parent);
        if (!okno.zaladuj_dane(idWizyty))
            return false;
        okno.exec();
        return true;
    };
}

} // namespace kalvora::app
