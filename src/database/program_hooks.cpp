// What the program's start-up, login and command line call in this folder; see program_hooks.h.
#include "database/program_hooks.h"

#include "core/baza.h"
#include "database/aktualizacje.h"
#include "database/first_start.h"
#include "database/headless.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <QTextStream>
#include <cstdio>
#include <stdexcept>

namespace kalvora::database
{

namespace
{

db::Connection &sharedConnection()
{
    if (!core::Baza)
        throw std::logic_error("the data module does not exist yet");
    return core::Baza->IB_Baza;
}

} // namespace

void aktualizacja_po_zalogowaniu(QWidget *parent)
{
    TF_Aktualizacje F_Aktualizacje(sharedConnection(), parent);
    F_Aktualizacje.Spr_aktualizacje();
}

bool pierwsze_uruchomienie(QWidget *parent, const QString &sciezka)
{
    db::Connection connection;
    connection.setDatabaseName(sciezka);
    // The embedded engine checks no password; the owner of the new file is the user the program
    // connects as.
    const QString user = core::Baza ? core::Baza->IB_Baza.userName() : QString();
    connection.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
    return firstStart(connection, parent);
}

int polecenie_utworz_baze(const QStringList &)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    core::TBaza baza;
    return createDatabaseHeadless(baza.IB_Baza, out, err);
}

int polecenie_aktualizuj_baze(const QStringList &)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    core::TBaza baza;
    try {
        baza.IB_Baza.open();
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        err << "Nie udało się połączyć z bazą: "
            << (dbError ? dbError->message() : QString::fromUtf8(e.what())) << Qt::endl;
        return 1;
    }
    return runUpgradeHeadless(baza.IB_Baza, out, err);
}

} // namespace kalvora::database
