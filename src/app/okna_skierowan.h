// The visit's documents in the visit window: "Dokumenty" (F4) opens the referrals of the viewed visit.
#pragma once

namespace kalvora::app
{

// Installs the documents window as the visit window's documents editor (visits/edytory_wizyty.h).
void podlacz_okna_skierowan();

} // namespace kalvora::app
