/*
 * Hands the configuration window a callback that opens the prescription pools, shown modally only
 * if their data loaded.
 */
#include "app/okna_recept.h"

#include "administration/konfiguracja.h"
#include "prescriptions/recepty_zakres.h"

namespace kalvora::app
{

void podlacz_pule_recept()
{
    administration::TF_konfiguracja::ustaw_okno_pul([](QWidget *parent) {
        prescriptions::TF_recepty_zakres okno(parent);
        if (okno.zaladuj_dane())
            okno.exec();
    });
}

} // namespace kalvora::app
