// Data in an old database for the tests that interrupt the upgrade run, and a digest of every row that
// shows whether two upgrades of the same data ended with the same rows.
#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace kalvora::test
{

// Patients (in lower case, as step 137 finds them), their visits, a drug dictionary and visit drugs,
// in a database at version 131.
void fillVersion131(db::Connection &connection, int patients = 200);

// Every row of every table but WERSJA (whose keys and dates tell runs apart), sorted, as text.
// Timestamps and dates are left out (a step's own rows carry the moment it ran), and so are the keys
// the steps' own rows draw from generators (LEKI_RPM, the insurers and the entitlement they add): the
// engine never rolls a generator back, so a step run again after a kill draws new ones.
QString rowsDigest(db::Connection &connection);

} // namespace kalvora::test
