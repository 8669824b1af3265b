#include "app/subsystems.h"

#include "app/hooks.h"
#include "app/mg.h"
#include "app/okna_pacjentow.h"
#include "core/baza.h"
#include "core/zapytania.h"
#include "database/aktualizacje.h"
#include "database/first_start.h"
#include "database/headless.h"
#include "platform/db/connection.h"

#include <QTextStream>
#include <cstdio>

namespace kalvora::app
{
namespace
{

// The headless commands work on the database setup.ini names, like the program itself.
template <typename Command> int onConfiguredDatabase(Command &&command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    db::Connection connection;
    core::ustaw_polaczenie(connection);
    return command(connection, out, err);
}

} // namespace

void zainstaluj_podsystemy()
{
    Hooks &h = hooks();
    h.aktualizacjaBazy = [] {
        database::TF_Aktualizacje okno(core::Baza->IB_Baza, F_MG);
        okno.Spr_aktualizacje();
    };
    h.pierwszeUruchomienie = [](QWidget *parent, const QString &) {
        return database::firstStart(core::Baza->IB_Baza, parent);
    };
    h.polecenia.push_back({QStringLiteral("--create-database"), [](const QStringList &) {
                               return onConfiguredDatabase(database::createDatabaseHeadless);
                           }});
    h.polecenia.push_back({QStringLiteral("--upgrade-database"), [](const QStringList &) {
                               return onConfiguredDatabase(database::runUpgradeHeadless);
                           }});
    podlacz_liste_pacjentow();
    // The windows of the main window's buttons (TF_wizyta, TF_konfiguracja, TF_narzedzia), the eWUŚ
    // account test and the new-version notice are installed here as their folders provide them.
}

} // namespace kalvora::app
