// The housekeeping run after every successful login, in a fixed order: schema upgrade, low prescription
// pool warning, eWUŚ account test, closing of visits left open on earlier days, new-version notice.
#pragma once

namespace kalvora::app
{

void uruchom_zadania_po_logowaniu();

// The steps on their own.
void ostrzez_o_puli_recept();
void testuj_konto_ewus();

} // namespace kalvora::app
