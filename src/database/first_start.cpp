// The first start of the program on a missing local database; see first_start.h.
#include "database/first_start.h"

#include "core/hasla.h"
#include "core/seams.h"
#include "database/brak_miejsca.h"
#include "database/indeksy.h"
#include "database/pierwsze_konto.h"
#include "database/scripts.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace kalvora::database
{

namespace
{

// One slot shared by setFirstAccountPrompt and askFirstAccount, created on first use. While it is
// empty, the dialog is used.
FirstAccountPrompt &currentPrompt()
{
    static FirstAccountPrompt prompt;
    return prompt;
}

// Rewrites the row with ID_PERSONEL 1 instead of inserting one, so the delivered scripts must have
// run before. The names are trimmed as firstAccountProblem measured them; the password is hashed
// with its blanks.
void storeFirstAccount(db::Transaction &transaction, const FirstAccount &account)
{
    db::Statement update(
        transaction, QStringLiteral("UPDATE PERSONEL SET NAZWISKO = :NAZWISKO, IMIE = :IMIE, NAZWA = :NAZWA, "
                                    "HASLO = :HASLO, STAN = 'OK' WHERE ID_PERSONEL = 1"));
    update.param(QStringLiteral("NAZWISKO")).setString(account.surname.trimmed());
    update.param(QStringLiteral("IMIE")).setString(account.firstName.trimmed());
    update.param(QStringLiteral("NAZWA")).setString(account.login.trimmed());
    update.param(QStringLiteral("HASLO")).setString(core::hashStaffPassword(account.password));
    update.execute();
}

} // namespace

// Returns the first problem found, or an empty string when the account can be stored. Lengths are
// taken after trimming, so 30 letters with blanks around them still pass.
QString firstAccountProblem(const FirstAccount &account)
{
    if (account.surname.trimmed().isEmpty())
        return QStringLiteral("Proszę podać nazwisko.");
    if (account.firstName.trimmed().isEmpty())
        return QStringLiteral("Proszę podać imię.");
    if (account.login.trimmed().isEmpty())
        return QStringLiteral("Proszę podać login.");
    if (account.surname.trimmed().size() > 30 || account.firstName.trimmed().size() > 30 ||
        account.login.trimmed().size() > 30)
        return QStringLiteral("Nazwisko, imię i login mogą mieć najwyżej 30 znaków.");
    if (account.password.isEmpty())
        return QStringLiteral("Proszę podać hasło.");
    // The database is created in WIN1250, so a character outside it could not be stored in these
    // columns. The password is left out because only its hash is written.
    const std::pair<const QString *, const char *> stored[] = {
        {&account.surname, "Nazwisko"}, {&account.firstName, "Imię"}, {&account.login, "Login"}};
    for (const auto &[value, what] : stored)
        if (!text::firstNonWin1250(value->trimmed()).isEmpty())
            return text::nonWin1250Message(value->trimmed(), QString::fromUtf8(what));
    return {};
}

// Only a local name can be tested by looking for a file; an empty or server name never leads to a
// first start.
bool needsFirstStart(const QString &databaseName)
{
    return !databaseName.isEmpty() && db::Connection::isLocalName(databaseName) &&
           !QFileInfo::exists(databaseName);
}

// Expects the final name already set on the connection and puts it back on failure, so the caller
// never keeps the working name.
void createDeliveredDatabase(db::Connection &connection, const FirstAccount &account)
{
    // Checked before anything is touched on disk. The text travels as UTF-8 in the exception, and
    // the callers below decode it that way.
    const QString problem = firstAccountProblem(account);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    const QString finalName = connection.databaseName();
    const bool local = db::Connection::isLocalName(finalName);
    // A local file is made under a name of its own and takes its real name only once it is complete:
    // a disk that fills up half-way leaves no empty database that would pass for a real one.
    const QString workName = local ? inProgressName(finalName) : finalName;
    // A file left by an interrupted attempt would stand in the way of the creation. Only the
    // working name is removed, not a file under the final name.
    if (local)
        QFile::remove(workName);
    connection.setDatabaseName(workName);
    connection.setPageSize(4096);
    connection.setCharacterSet(QStringLiteral("WIN1250"));
    connection.setSqlDialect(3);
    try {
        connection.createDatabase();
    } catch (const db::DbError &e) {
        connection.setDatabaseName(finalName);
        if (local)
            QFile::remove(workName);
        // Only the text is replaced; the codes are carried over so that callers can still tell the
        // errors apart.
        throw db::DbError(creationFailureText(e.message(), finalName), e.sqlCode(), e.sqlState(),
                          e.gdsCodes());
    }
    try {
        db::Transaction transaction(connection);
        for (const QByteArray &script : deliveredScripts()) {
            db::ScriptRunner runner(transaction);
            runner.setScript(script);
            runner.execute();
            // Committed script by script, so a later script can rely on the objects the earlier
            // ones created.
            transaction.commit();
        }
        transaction.start();
        storeFirstAccount(transaction, account);
        transaction.commit();
        createMissingIndexes(connection);
        if (local) {
            // The file is released before it is renamed, then reopened under its final name.
            // QFile::rename does not overwrite, so a database that appeared there meanwhile makes
            // this fail and is kept.
            connection.close();
            if (!QFile::rename(workName, finalName))
                throw db::DbError(
                    QStringLiteral("Nie można nadać bazie nazwy %1 (plik już istnieje albo folder "
                                   "nie pozwala na zmianę nazwy).")
                        .arg(finalName));
            connection.setDatabaseName(finalName);
            connection.open();
        }
    } catch (...) {
        // A half-made database would pass for a real one at the next start.
        try {
            // The transaction object went out of scope before this handler began. After a failed
            // rename the connection is already closed, so the drop is skipped and the removal
            // below deletes the file.
            if (connection.isOpen())
                connection.dropDatabase();
        } catch (const db::DbError &) {
            // The engine could not drop it; a local file still goes, once nothing holds it open.
            connection.close();
        }
        if (local)
            QFile::remove(workName);
        connection.setDatabaseName(finalName);
        try {
            // The inner handler has ended, so this rethrows the error that stopped the creation,
            // not one from dropDatabase. A DbError gets the disk-full wording; other exceptions
            // pass on unchanged.
            throw;
        } catch (const db::DbError &e) {
            throw db::DbError(creationFailureText(e.message(), finalName), e.sqlCode(), e.sqlState(),
                              e.gdsCodes());
        }
    }
}

// "X.FDB" becomes "X.FDB.tworzona" in the same folder, so the final rename does not have to move
// data to another disk.
QString inProgressName(const QString &databaseName)
{
    return databaseName + QStringLiteral(".tworzona");
}

// Callers pass the final name, so the user reads about the real folder; a message without a
// disk-full sign comes back as it was.
QString creationFailureText(const QString &message, const QString &databaseName)
{
    return withDiskFullNotice(message, QFileInfo(databaseName).absolutePath(),
                              QStringLiteral("bazy nie utworzono."));
}

// Uses a connection of its own and closes it, so the new file is not held open on success. DbError
// is caught first because its message is already a QString.
bool createDeliveredDatabase(const QString &path, const FirstAccount &account, QString *error)
{
    db::Connection connection;
    connection.setDatabaseName(path);
    connection.setUserName(QStringLiteral("SYSDBA"));
    try {
        createDeliveredDatabase(connection, account);
        connection.close();
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

// Hands back the previous prompt so that the caller can restore it later; an empty prompt brings
// the dialog back.
FirstAccountPrompt setFirstAccountPrompt(FirstAccountPrompt prompt)
{
    FirstAccountPrompt previous = std::move(currentPrompt());
    currentPrompt() = std::move(prompt);
    return previous;
}

// An installed prompt replaces the dialog entirely, and its answer is passed on unchecked;
// createDeliveredDatabase does the checking. No value means the user gave up.
std::optional<FirstAccount> askFirstAccount(QWidget *parent)
{
    if (currentPrompt())
        return currentPrompt()(parent);
    TF_pierwsze_konto dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.konto();
}

// True means the login can go on, either because nothing had to be made or because the base is
// complete. Giving up returns false without a box; a failure shows one first.
bool firstStart(db::Connection &connection, QWidget *parent)
{
    if (!needsFirstStart(connection.databaseName()))
        return true;
    const std::optional<FirstAccount> account = askFirstAccount(parent);
    if (!account)
        return false;
    try {
        createDeliveredDatabase(connection, *account);
        // Leaves the connection closed, as it also is when no first start was needed and the
        // caller had not opened it.
        connection.close();
        return true;
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        core::MessageRequest request;
        request.caption = QStringLiteral("BŁĄD");
        request.text = dbError ? dbError->message() : QString::fromUtf8(e.what());
        request.icon = QMessageBox::Critical;
        core::showMessage(request);
        return false;
    }
}

} // namespace kalvora::database
