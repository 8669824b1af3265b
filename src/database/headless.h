// The unattended forms of the first start and of the upgrade run, for an administrator's script:
// "kalvora --create-database" and "kalvora --upgrade-database".
#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

// Creates the database of the connection (a local file that must not exist yet) from the delivered
// scripts, with the first member of staff read from KALVORA_ADMIN_SURNAME, KALVORA_ADMIN_FIRSTNAME,
// KALVORA_ADMIN_LOGIN and KALVORA_ADMIN_PASSWORD; never from arguments, so the password stays out of
// the process list. Returns the exit code: 0 created, 2 missing or refused settings, 1 failure.
int createDatabaseHeadless(db::Connection &connection, QTextStream &out, QTextStream &err);

// Runs the upgrade run without a window and without pauses, printing each step. Returns the exit
// code: 0 when every step went through (or none was needed), 1 when a step failed (the run stops
// there) or the version could not be read.
int runUpgradeHeadless(db::Connection &connection, QTextStream &out, QTextStream &err);

} // namespace kalvora::database

namespace kalvora::database
{

// "kalvora --backup [FILE]": a copy of the database setup.ini names, into FILE or the dated name in
// KOPIE (old copies then removed as the window does). 0 when the copy was written, 1 otherwise.
int backupHeadless(const QStringList &arguments, QTextStream &out, QTextStream &err);
// "kalvora --restore FILE": the copy replaces the database, which is kept in KOPIE. 0 or 1.
int restoreHeadless(const QStringList &arguments, QTextStream &out, QTextStream &err);
// "kalvora --verify-backup FILE": the copy restored into a temporary database and read. 0 or 1.
int verifyBackupHeadless(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace kalvora::database
