/*
 * Makes the patient list the window behind the visits hook, shown modally only when its data
 * loaded.
 */
#include "app/okna_pacjentow.h"

#include "app/hooks.h"
#include "patients/wizyta.h"

namespace kalvora::app
{

void podlacz_liste_pacjentow()
{
    hooks().oknoWizyt = [](QWidget *parent) {
        patients::TF_wizyta okno(parent);
        if (okno.zaladuj_dane(0))
            okno.exec();
    };
}

} // namespace kalvora::app
