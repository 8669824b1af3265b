// The values of the patient's printout of a visit's sent e-prescriptions, read from the database.
#pragma once

#include "reports/informacja_o_receptach.h"

namespace kalvora::db
{
class Connection;
}

namespace kalvora::eprescriptions
{

// The sent (not cancelled) e-prescriptions of the visit; no items when there are none.
reports::InformacjaOReceptach informacja_wizyty(db::Connection &baza, int idWizyty);

} // namespace kalvora::eprescriptions
