// The indexes the program's searches and triggers need on every database, whatever its schema version:
// created when a database lacks them, without a version record of their own.
#pragma once

#include <QString>
#include <vector>

namespace kalvora::db
{
class Connection;
class Transaction;
} // namespace kalvora::db

namespace kalvora::database
{

// Creates, in a transaction of its own, each of these indexes whose table exists and that no index on
// the same leading columns already stands in for:
// - WIZYTA_PACJENT (ID_PACJENT): the trigger T_PACJENT_ZMIANA looks up a patient's visits on every
//   change of a patient, and step 137 changes every patient;
// - WIZYTA_PACJENT (WIZYTA_ID): the visit views join the patient's copy to each visit; without it
//   every read of one patient's visits (the visit window, the card, the history) scans the copies
//   of all visits;
// - WIZYTA_SKIEROWANIE (ID_WIZYTA): a visit's documents (its list, the card's line, the history) were
//   found by reading every referral of every visit;
// - PACJENT (NAZWISKO, IMIE): the patient list sorts by them.
// Throws DbError.
void createMissingIndexes(db::Connection &connection);

struct IndexStatement {
    QString table;
    QString statement; // CREATE INDEX ...
};
// The statement that creates each of them.
std::vector<IndexStatement> neededIndexStatements();

// Whether the database has the table; an older schema may not have every one yet.
bool tableExists(db::Transaction &transaction, const QString &table);

} // namespace kalvora::database
