// The indexes the program's searches and triggers need on every database, whatever its schema version:
// created when a database lacks them, without a version record of their own.
#pragma once

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

// Creates, in a transaction of its own, each of these indexes that no index on the same leading
// columns already stands in for:
// - WIZYTA_PACJENT (ID_PACJENT): the trigger T_PACJENT_ZMIANA looks up a patient's visits on every
//   change of a patient, and step 137 changes every patient;
// - PACJENT (NAZWISKO, IMIE): the patient list sorts by them.
// Throws DbError.
void createMissingIndexes(db::Connection &connection);

} // namespace kalvora::database
