// Databases for tests; see fresh_database.h.
#include "database/support/fresh_database.h"

#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "database/first_start.h"
#include "database/indeksy.h"
#include "database/indeksy_procedury.h"
#include "database/scripts.h"
#include "database/upgrade_run.h"
#include "database/upgrade_steps.h"

#include "platform/text/ini.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kalvora::testdb
{

namespace
{

// Every test process of a build shares the databases made from the same scripts: the folder is named
// after a digest of every script, built-in step and needed index, so a changed one makes new ones.
QString templateFolder()
{
    // The initialiser runs once per process, so later calls return the same folder without hashing
    // again. The order in which the parts are added counts towards the digest: swapping two of the
    // loops would be enough to give a new folder name.
    static const QString folder = [] {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        for (const QByteArray &script : database::deliveredScripts())
            digest.addData(script);
        for (int step = database::firstBuiltinStep; step <= database::currentSchemaVersion; ++step)
            digest.addData(database::stepAsScript(step));
        for (const database::IndexStatement &index : database::neededIndexStatements())
            digest.addData(index.statement.toLatin1());
        for (const database::NeededProcedure &procedure : database::neededProcedures())
            digest.addData(procedure.statement);
        // The first 16 of the digest's 64 hexadecimal digits name the folder, which is 64 of its
        // 256 bits.
        const QString path = QStringLiteral(KALVORA_TEST_DATABASE_CACHE) + QLatin1Char('/') +
                             QString::fromLatin1(digest.result().toHex().left(16));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// Builds the database at `path`. Up to version 131 it is the delivered one; a later version starts
// as a copy of the 131 template and is upgraded in place, so 140 means copying wersja_131.fdb and
// running with 140 as the target. A failure ends in an exception and can leave a partial file at
// `path`.
QString makeTemplate(int version, const QString &path)
{
    if (version <= 131) {
        database::FirstAccount account{QStringLiteral("KOWALSKI"), QStringLiteral("JAN"),
                                       QString::fromLatin1(testAdminLogin),
                                       QString::fromLatin1(testAdminPassword)};
        QString error;
        if (!database::createDeliveredDatabase(path, account, &error))
            throw std::runtime_error("cannot create the delivered database: " + error.toStdString());
        return path;
    }
    // QFile::copy refuses to overwrite, so a file already at `path` has to go first.
    QFile::remove(path);
    if (!QFile::copy(templateDatabase(131), path))
        throw std::runtime_error("cannot copy the delivered database");
    db::Connection connection;
    configureConnection(connection, path);
    connection.open();
    database::UpgradeRun run(connection);
    run.setPauseMilliseconds(0);
    run.setTargetVersion(version);
    QString failures;
    database::UpgradeObserver observer;
    // Failed steps are gathered here and thrown after the connection is closed; the result of
    // run() is not looked at.
    observer.stepFailed = [&](int step, const QString &message, const QString &) {
        failures += QStringLiteral("step %1: %2\n").arg(step).arg(message);
    };
    run.setObserver(observer);
    run.run();
    connection.close();
    if (!failures.isEmpty())
        throw std::runtime_error("the upgrade of a test database failed: " + failures.toStdString());
    return path;
}

} // namespace

void configureConnection(db::Connection &connection, const QString &path)
{
    connection.setDatabaseName(path);
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.setPassword(QString());
    connection.setCharacterSet(QStringLiteral("WIN1250"));
}

QString templateDatabase(int version)
{
    // Recursive because makeTemplate calls templateDatabase(131) while this lock is held for a
    // later version; a plain mutex must not be locked twice by one thread.
    static std::recursive_mutex mutex;
    static std::map<int, QString> made;
    std::lock_guard lock(mutex);
    auto found = made.find(version);
    if (found != made.end())
        return found->second;
    const QString path = QDir(templateFolder()).filePath(QStringLiteral("wersja_%1.fdb").arg(version));
    if (!QFile::exists(path)) {
        // Made under a name of this process's own and renamed at once, so that a process running beside
        // this one never copies a file that is still being made.
        const QString own = QDir(templateFolder())
                                .filePath(QStringLiteral("tworzona_%1_%2.fdb")
                                              .arg(version)
                                              .arg(QCoreApplication::applicationPid()));
        // An earlier process with the same id may have left its file behind.
        QFile::remove(own);
        makeTemplate(version, own);
        if (!QFile::rename(own, path))
            QFile::remove(own); // another process was quicker; its file is the same
    }
    // Reached once the file is in place; an exception above leaves `made` unchanged, so the next
    // call tries again.
    made.emplace(version, path);
    return path;
}

// The temporary folder goes when this object is destroyed, and the database with it, so a test
// declares the database before its connection and the connection is destroyed first.
FreshDatabase::FreshDatabase(int version)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for a test database");
    m_path = m_dir.filePath(QStringLiteral("BAZA_KALVORA.FDB"));
    if (!QFile::copy(templateDatabase(version), m_path))
        throw std::runtime_error("cannot copy a test database");
    // QFile::copy carries the template's permissions over; the copy has to be writable whatever
    // the template had.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void FreshDatabase::configure(db::Connection &connection) const
{
    configureConnection(connection, m_path);
}

std::unique_ptr<db::Connection> FreshDatabase::connect() const
{
    auto connection = std::make_unique<db::Connection>();
    configure(*connection);
    connection->open();
    return connection;
}

} // namespace kalvora::testdb

namespace kalvora::testdb
{

// The program folder has to be set before the path of setup.ini is asked for. The chain of ||
// stops at the first failure, so the two keys are written after the file has been made.
QString FreshDatabase::makeProgramFolder() const
{
    core::setProgramFolder(m_dir.path());
    const QString setup = core::sciezka_setup_ini();
    if (!core::utworz_setup_ini() || !text::writeIniBool(setup, "POLACZENIE", "Lokalne", true) ||
        !text::writeIniString(setup, "POLACZENIE", "Baza_DB", m_path))
        throw std::runtime_error("cannot write setup.ini for a test database");
    return setup;
}

} // namespace kalvora::testdb
