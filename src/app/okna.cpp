#include "app/okna.h"

#include "audit/dziennik_pacjenta.h"
#include "core/okna.h"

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
}

} // namespace kalvora::app
