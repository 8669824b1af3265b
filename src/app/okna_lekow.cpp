/*
 * Installs the drugs window as an editor of the visit window; false tells the caller that loading
 * failed and nothing was shown.
 */
#include "app/okna_lekow.h"

#include "prescriptions/leki_wizyta.h"
#include "visits/edytory_wizyty.h"

namespace kalvora::app
{

void podlacz_okno_lekow()
{
    visits::edytory_wizyty().leki = [](QWidget *parent, int idWizyty) {
        prescriptions::TF_leki_wizyta okno(parent);
        if (!okno.zaladuj_dane(idWizyty))
            return false;
        okno.exec();
        return true;
    };
}

} // namespace kalvora::app
