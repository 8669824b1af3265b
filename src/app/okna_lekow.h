// The editors the visit window opens for the viewed visit, installed into its hook set so that the
// visit folder needs none of theirs.
#pragma once

namespace kalvora::app
{

// Installs the visit's drugs window (F3 "Lekarstwa").
void podlacz_okno_lekow();

} // namespace kalvora::app
