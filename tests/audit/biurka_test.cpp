// Two members of staff at two desks, two processes on a private server, both logged in to the database
// through the program's own database user (never SYSDBA): each changes and reads the same patient, and
// the log names each with the right desk and columns; the program's user cannot alter the log.
#include "audit/dziennik.h"
#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "database/headless.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/fresh_database.h"
#include "database/support/sql.h"
#include "patients/pacjent.h"
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/ini.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kalvora;
using testdb::DeskProcess;

namespace
{

constexpr const char *secondDesk = "rejestracja";
const QString programUser = QStringLiteral("KALVORA_PRAKTYKA");
const QString refused = QStringLiteral("Wpisów dziennika nie można zmieniać ani usuwać.");
constexpr int patient = 500;

// The program's own database user on the private server, and a database it owns: the way
// `scripts/server.sh --own-account` moves an installation over, a copy restored under that user. The
// copy is one version short, so that the program's user runs the last upgrade steps itself.
QString databaseOfTheProgramsUser(testdb::FirebirdServer &server, const QString &password)
{
    const QString made = server.createDatabase(database::currentSchemaVersion - 2);
    {
        auto sysdba = server.connect(made);
        testdb::exec(*sysdba, QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                  .arg(programUser, password));
        testdb::exec(*sysdba, QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(programUser));
    }
    const QString name = server.host() + QLatin1Char(':') + made;
    const QString copy = made + QStringLiteral(".fbk");
    const QString owned = made + QStringLiteral("_konto.fdb");
    db::backupDatabase(
        db::ServiceTarget::forDatabase(name, QStringLiteral("SYSDBA"), server.sysdbaPassword()), made, copy,
        {}, {});
    db::restoreDatabase(db::ServiceTarget::forDatabase(name, programUser, password), copy, owned, false, 4096,
                        {});
    return owned;
}

// setup.ini of one desk: the server's database under the program's user, and the desk's name.
void makeDeskFolder(const QString &folder, const QString &path, const QString &password, const QString &desk)
{
    testdb::FirebirdServer::instance().makeProgramFolder(folder, path);
    const QString setup = core::sciezka_setup_ini();
    ASSERT_TRUE(text::writeIniString(setup, "POLACZENIE", "Login", programUser));
    ASSERT_TRUE(text::writeIniBytes(setup, "POLACZENIE", "Haslo", core::szyfruj_bajty(password)));
    ASSERT_TRUE(text::writeIniString(setup, "POLACZENIE", "Stanowisko", desk));
}

// What one desk does: log in, open the patient's record, change one column, and try to alter the log.
void workAtDesk(const QString &login, const QString &password, const QString &change)
{
    core::ScriptedMessages boxes;
    core::TBaza baza;
    core::Baza = &baza;
    ASSERT_TRUE(baza.autoryzacja(login, password));
    EXPECT_EQ(baza.IB_Baza.userName(), programUser);
    {
        patients::TF_pacjent karta;
        ASSERT_TRUE(karta.zaladuj_dane(patient));
    }
    // The read is stamped when its own thread writes it, moments later; a person takes longer than that
    // before saving.
    audit::poczekaj_na_zapis_odczytow();
    EXPECT_TRUE(baza.zapisz_do_bazy(change));
    for (const char *statement :
         {"UPDATE DZIENNIK_ZMIAN SET PERSONEL_ID = NULL", "DELETE FROM DZIENNIK_ODCZYTOW"}) {
        SCOPED_TRACE(statement);
        db::Transaction t(baza.IB_Baza);
        t.start();
        db::Statement st(t, QString::fromLatin1(statement));
        try {
            st.execute();
            ADD_FAILURE() << "the program's user altered the log";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(refused)) << e.message().toStdString();
        }
        t.rollback();
    }
    EXPECT_TRUE(boxes.shown.empty());
    audit::poczekaj_na_zapis_odczytow();
    core::Baza = nullptr;
}

TEST(AuditDesks, EachMemberOfStaffIsLoggedWithTheirDeskAndTheColumnsTheyChanged)
{
    KALVORA_SERVER_OR_SKIP(server);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        const QByteArray password = DeskProcess::contentFromDesk(QStringLiteral("konto"));
        makeDeskFolder(home.path(), DeskProcess::database(), QString::fromUtf8(password),
                       QStringLiteral("REJESTRACJA"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("gabinet-gotowy")));
        workAtDesk(
            QStringLiteral("rejestracja"), QStringLiteral("druga"),
            QStringLiteral("UPDATE PACJENT SET TELEFON = '555 000 111' WHERE ID_PACJENT = %1").arg(patient));
        core::setProgramFolder({});
        return;
    }

    const QString password = QStringLiteral("konto-programu-%1").arg(::getpid());
    const QString path = databaseOfTheProgramsUser(server, password);
    makeDeskFolder(home.path(), path, password, QStringLiteral("GABINET"));
    {
        // The program's user brings the database it owns up to date, although SYSDBA made its tables.
        db::Connection connection;
        core::ustaw_polaczenie(connection);
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(database::runUpgradeHeadless(connection, o, e), 0) << err.toStdString();
        connection.open();
        EXPECT_EQ(
            testdb::scalar(connection, QStringLiteral("SELECT MAX(NUMER_1) FROM WERSJA WHERE MODUL = 'BAZA'"))
                .toInt(),
            database::currentSchemaVersion);
        testdb::exec(connection,
                     QStringLiteral(
                         "INSERT INTO PERSONEL (ID_PERSONEL, ID_ZAKLAD_OPIEKI, NAZWA, NAZWISKO, IMIE, HASLO, "
                         "STAN) VALUES (2, 1, 'rejestracja', 'NOWAK', 'ANNA', '%1', 'OK')")
                         .arg(core::hashStaffPassword(QStringLiteral("druga"))));
        testdb::exec(connection,
                     QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, MIASTO, "
                                    "GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) "
                                    "VALUES (%1, 'KOWALSKI', 'JAN', '44051401458', 'Rzeszów', 1, 1, 1, 1, "
                                    "'OK')")
                         .arg(patient));
    }
    DeskProcess reception(QString::fromLatin1(secondDesk), path);
    reception.signal(QStringLiteral("konto"), password.toUtf8());
    workAtDesk(QString::fromLatin1(testdb::testAdminLogin), QString::fromLatin1(testdb::testAdminPassword),
               QStringLiteral("UPDATE PACJENT SET MIASTO = 'Krosno' WHERE ID_PACJENT = %1").arg(patient));
    reception.signal(QStringLiteral("gabinet-gotowy"));
    ASSERT_TRUE(reception.finish()) << reception.output().toStdString();

    auto sysdba = server.connect(path);
    db::Transaction t(*sysdba);
    t.start();
    audit::FiltrDziennika f;
    f.idPacjenta = patient;
    const auto all = audit::czytaj_dziennik(t, f);
    t.commit();
    struct Seen {
        bool zmiana;
        int kto;
        QString stanowisko, kolumny, stare;
    };
    std::vector<Seen> seen;
    for (const auto &w : all) {
        if (w.zmiana && w.co == QStringLiteral("Dodanie"))
            continue; // the patient made by the test
        seen.push_back({w.zmiana, w.idPersonelu, w.stanowisko, w.kolumny, w.stare});
        EXPECT_TRUE(w.adres.startsWith(QStringLiteral("127.0.0.1/"))) << w.adres.toStdString();
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].zmiana);
    EXPECT_EQ(seen[0].kto, 1);
    EXPECT_EQ(seen[0].stanowisko, QStringLiteral("GABINET"));
    EXPECT_TRUE(seen[1].zmiana);
    EXPECT_EQ(seen[1].kto, 1);
    EXPECT_EQ(seen[1].stanowisko, QStringLiteral("GABINET"));
    EXPECT_EQ(seen[1].kolumny, QStringLiteral("MIASTO"));
    EXPECT_EQ(seen[1].stare.trimmed(), QStringLiteral("MIASTO: Rzeszów"));
    EXPECT_FALSE(seen[2].zmiana);
    EXPECT_EQ(seen[2].kto, 2);
    EXPECT_EQ(seen[2].stanowisko, QStringLiteral("REJESTRACJA"));
    EXPECT_TRUE(seen[3].zmiana);
    EXPECT_EQ(seen[3].kto, 2);
    EXPECT_EQ(seen[3].stanowisko, QStringLiteral("REJESTRACJA"));
    EXPECT_EQ(seen[3].kolumny, QStringLiteral("TELEFON"));
    EXPECT_EQ(seen[3].stare.trimmed(), QStringLiteral("TELEFON: (brak)"));
    core::setProgramFolder({});
}

} // namespace
