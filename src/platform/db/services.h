// The engine's backup and restore services: the embedded engine for a local database, the server's
// service manager over TCP for "host:path". The backup file is the engine's own backup format.
#pragma once

#include <QString>
#include <functional>

namespace kalvora::db
{

// Where a service runs and as whom. The password is never shown or logged.
struct ServiceTarget {
    // "service_mgr" for the embedded engine, "host:service_mgr" (or "host/port:service_mgr") on a server.
    QString serviceName;
    QString userName;
    QString password;
    bool local = true;

    // The service manager that serves `databaseName` ("host/port:path" or a local path), and the path
    // of the database as the service sees it.
    static ServiceTarget forDatabase(const QString &databaseName, const QString &userName,
                                     const QString &password);
    static QString pathOnServer(const QString &databaseName);
};

// Receives each line the service prints, as it prints it.
using ServiceOutput = std::function<void(const QString &line)>;

struct BackupOptions {
    bool ignoreLimbo = true;      // transactions in limbo are left out
    bool nonTransportable = true; // the engine's own, faster format
};

// Backs the database up into `backupFile` (a path on the service's machine). Throws DbError when the
// service cannot be reached or fails; the file may then be incomplete.
void backupDatabase(const ServiceTarget &target, const QString &databasePath, const QString &backupFile,
                    const BackupOptions &options, const ServiceOutput &output);

// The same into `backupFile` on this machine: the server sends the backup over the service's
// connection, so a desk keeps the copy of a server's database in a folder of its own, which the server
// may neither see nor be allowed to write. Prints one line when the copy is written.
void backupDatabaseHere(const ServiceTarget &target, const QString &databasePath, const QString &backupFile,
                        const BackupOptions &options, const ServiceOutput &output);

// Restores `backupFile` into `databasePath`: a new file, or over an existing one when `replace`.
void restoreDatabase(const ServiceTarget &target, const QString &backupFile, const QString &databasePath,
                     bool replace, int pageSize, const ServiceOutput &output);

// Shuts the database down for everyone (full shutdown): no new attachment is let in, and the call fails
// when any attachment is still open after `waitSeconds` (0: it must have none now). Throws DbError.
void shutDownDatabase(const ServiceTarget &target, const QString &databasePath, int waitSeconds);

// Brings a shut-down database back online. Throws DbError.
void bringDatabaseOnline(const ServiceTarget &target, const QString &databasePath);

} // namespace kalvora::db
