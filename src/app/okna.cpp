#include "app/okna.h"

#include "core/okna.h"
#include "eprescriptions/e_recepty_okno.h"

namespace kalvora::app
{

void zainstaluj_okna()
{
    core::Okna &o = core::okna();
    o.eRecepty = eprescriptions::wystaw_e_recepty;
}

} // namespace kalvora::app
