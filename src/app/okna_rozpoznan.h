// The visit's diagnoses in the visit window: its "Rozpoznanie" (F2) opens the diagnoses of the
// viewed visit with the ICD-10 dictionary.
#pragma once

namespace kalvora::app
{

// Installs TF_rozpoznanie_wizyta as the visit window's diagnoses editor (visits/edytory_wizyty.h).
void podlacz_rozpoznania();

} // namespace kalvora::app
