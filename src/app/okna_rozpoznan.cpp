#include "app/okna_rozpoznan.h"

#include "visits/edytory_wizyty.h"
#include "visits/rozpoznanie_wizyta.h"

namespace kalvora::app
{

void podlacz_rozpoznania()
{
    // The window shows whatever its loading gave: a list that failed to open has said why.
    visits::edytory_wizyty().rozpoznanie = [](QWidget *parent, int idWizyty) {
        visits::TF_rozpoznanie_wizyta okno(parent);
        okno.zaladuj_dane(idWizyty);
        okno.exec();
    };
}

} // namespace kalvora::app
