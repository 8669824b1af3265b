// What the start-up, the login and the command line of the program call in this folder: the upgrade
// run after a login, the first start on a missing local database, and the two headless commands.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kalvora::database
{

// The first post-login task: creates TF_Aktualizacje on Baza's shared connection, runs its
// Spr_aktualizacje with the 50 ms pauses and frees it. Errors reading the version escape as DbError.
void aktualizacja_po_zalogowaniu(QWidget *parent = nullptr);

// At start-up, for the local database file `sciezka` of setup.ini that does not exist: asks for the
// first member of staff and creates the database with the embedded engine. False when cancelled or
// failed (the reason was shown).
bool pierwsze_uruchomienie(QWidget *parent, const QString &sciezka);

// "kalvora --create-database": the database named in setup.ini, the first account from the
// KALVORA_ADMIN_* variables. Returns the exit code.
int polecenie_utworz_baze(const QStringList &argumenty);

// "kalvora --upgrade-database": the upgrade run on the database named in setup.ini, without a window,
// one line per step. Returns the exit code (non-zero when a step failed).
int polecenie_aktualizuj_baze(const QStringList &argumenty);

} // namespace kalvora::database
