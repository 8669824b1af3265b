/*
 * Registers the insurance check with the visit window's class, so no window need exist yet.
 */
#include "app/okna_weryfikacji.h"

#include "insurance/weryfikacja_wizyty.h"
#include "visits/badanie.h"

namespace kalvora::app
{

void podlacz_weryfikacje_wizyty()
{
    visits::TF_badanie::ustaw_weryfikacje(&insurance::TWeryfikacjaWizyty::uruchom);
}

} // namespace kalvora::app
