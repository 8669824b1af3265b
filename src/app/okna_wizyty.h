// The visit's place in the program: the patient list's "Wizyta" opens the visit window of the chosen
// patient.
#pragma once

namespace kalvora::app
{

// Installs TF_badanie as the patient list's visit window.
void podlacz_okno_badania();

} // namespace kalvora::app
