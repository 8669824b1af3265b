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
// Timestamps and dates are left out (a step's own rows carry the moment it ran), and so is the key of
// LEKI_RPM, drawn from a generator, which the engine never rolls back.
QString rowsDigest(db::Connection &connection);

} // namespace kalvora::test
