// The patient register's place in the main window: "Przejdź do wizyty" opens the patient list for
// the member of staff logged in.
#pragma once

namespace kalvora::app
{

// Installs the list as the main window's visits window (app/hooks.h).
void podlacz_liste_pacjentow();

} // namespace kalvora::app
