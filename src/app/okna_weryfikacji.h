// The insurance check in the visit window: "Weryfikacja w systemie EWUŚ" and the check after
// "Nowa wizyta" run the eWUŚ check of the viewed visit.
#pragma once

namespace kalvora::app
{

// Installs the eWUŚ check as the visit window's check (visits/badanie.h).
void podlacz_weryfikacje_wizyty();

} // namespace kalvora::app
