// The prescription-number pools' place in the program: the configuration window's "Recepty" button
// opens them, installed here so that the administration folder needs none of the prescriptions'.
#pragma once

namespace kalvora::app
{

// Installs TF_recepty_zakres as the configuration window's pools window.
void podlacz_pule_recept();

} // namespace kalvora::app
