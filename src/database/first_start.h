// The first start of the program on a local database file that does not exist yet: the file is
// created from the delivered scripts and the first member of staff (PERSONEL row 1) is named.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::database
{

struct FirstAccount {
    QString surname;   // NAZWISKO
    QString firstName; // IMIE
    QString login;     // NAZWA
    QString password;  // stored only as its salted hash
};

// Why an account cannot be stored, in the words the dialog shows; empty when it can.
QString firstAccountProblem(const FirstAccount &account);

// True when the name is a local file (the embedded engine opens it) that does not exist.
bool needsFirstStart(const QString &databaseName);

// Creates the database of the connection, which must be closed and name a file that does not exist,
// with the embedded engine: page size 4096, WIN1250, the delivered scripts (version 131), and
// PERSONEL row 1 from the account with its password hashed. The connection is left open on it.
// Throws DbError (or std::invalid_argument for an account firstAccountProblem refuses); a database
// that could not be completed is removed again. A local file is made as inProgressName() and renamed
// when complete; a full disk is said to be one (creationFailureText).
void createDeliveredDatabase(db::Connection &connection, const FirstAccount &account);

// The name a local database file has while it is being made.
QString inProgressName(const QString &databaseName);

// The engine's message of a failed creation, led by a plain "the disk is full" when that is the reason.
QString creationFailureText(const QString &message, const QString &databaseName);

// The same on a path, as the database administrator of the embedded engine. Returns false and gives
// the engine's message when it fails.
bool createDeliveredDatabase(const QString &path, const FirstAccount &account, QString *error = nullptr);

// Asks for the first account; std::nullopt when the user cancels. The program shows TF_pierwsze_konto;
// tests put their own answer in its place.
using FirstAccountPrompt = std::function<std::optional<FirstAccount>(QWidget *parent)>;
FirstAccountPrompt setFirstAccountPrompt(FirstAccountPrompt prompt);
std::optional<FirstAccount> askFirstAccount(QWidget *parent);

// The first start as the program runs it before the first login: when needsFirstStart() holds for the
// connection's database, asks for the first account and creates the database (the connection is left
// closed afterwards). Returns false when the user cancelled or the creation failed (the engine's
// message was shown); true when there was nothing to do or the database now exists.
bool firstStart(db::Connection &connection, QWidget *parent = nullptr);

} // namespace kalvora::database
