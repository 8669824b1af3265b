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
// - PACJENT (NAZWISKO, IMIE): searches by the surname;
// - PACJENT on polishNameOrder: the patient list sorts by it;
// - LEKI on polishDrugOrder: the drug dictionary sorts by it;
// - RECEPTA on freeNumberKey: SP_RECEPTA finds the next free number of a pool through it, at the same
//   cost whatever the size of the pool and however many of its numbers are already issued.
// Then the procedures that read through them (updateNeededProcedures).
// Throws DbError.
void createMissingIndexes(db::Connection &connection);

struct IndexStatement {
    QString table;
    QString statement; // CREATE INDEX ...
};
// The statement that creates each of them.
std::vector<IndexStatement> neededIndexStatements();

// The patient list's order: the surname, then the first name, in Polish alphabetical order, as one key
// that an index holds (the character 1 between them sorts below every letter, space and mark of a name).
// `alias` prefixes the columns unless it is empty.
// The keys of an index on an expression keep the types its columns had when it was made, and a column
// an upgrade step widens would no longer fit them: each expression casts to a width of its own.
QString polishNameOrder(const QString &alias);

// The drug's name in Polish alphabetical order.
QString polishDrugOrder();

// A number of RECEPTA that SP_RECEPTA may still draw (neither issued nor spoiled): its pool times 2^32
// plus its key, so that one pool's free numbers stand in key order between pool * 2^32 - 2^31 and
// pool * 2^32 + 2^31; NULL for any other number.
QString freeNumberKey(const QString &alias);

// Whether the database has the table; an older schema may not have every one yet.
bool tableExists(db::Transaction &transaction, const QString &table);

} // namespace kalvora::database
