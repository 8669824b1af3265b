#include "app/okna_wizyty.h"

#include "patients/wizyta.h"
#include "visits/badanie.h"

namespace kalvora::app
{

void podlacz_okno_badania()
{
    // The list shows the window whatever its loading answered: a patient without visits starts one here.
    patients::TF_wizyta::ustaw_okno_badania([](QWidget *parent, int idPacjenta) {
        visits::TF_badanie okno(parent);
        okno.zaladuj_dane(idPacjenta);
        okno.exec();
    });
}

} // namespace kalvora::app
