// The post-login tasks in their order: upgrade, pool warning, eWUŚ account test, old visits, notice.
#include "app/hooks.h"
#include "app/po_logowaniu.h"
#include "app/subsystems.h"
#include "core/hasla.h"
#include "core/ustawienia.h"
#include "database/upgrade_steps.h"
#include "platform/text/ini.h"
#include "support/schema_database.h"

#include <gtest/gtest.h>

using namespace kalvora;

namespace
{

// Runs the tasks after a login against a test database and judges them by three traces: the names
// the hooks put into order, the message boxes kept in boxes.shown, and the rows left behind. SetUp
// puts recorders in place of the upgrade and the notice and leaves the eWUŚ hook empty, so a test
// that needs it sets its own or installs the real subsystems. It also turns numbering on and
// removes the pools, so that a pool warning can come only from pools the test adds.
class PostLoginTest : public test::SchemaDatabaseTest
{
protected:
    std::vector<QString> order;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        app::hooks() = {};
        app::hooks().aktualizacjaBazy = [this] { order.push_back(QStringLiteral("upgrade")); };
        app::hooks().nowszaWersja = [this](const QString &text, int number) {
            order.push_back(QStringLiteral("notice %1 %2").arg(text).arg(number));
        };
        // UPDATE OR INSERT sets the value whether or not the row is there yet. Branch 900 with
        // code 07 is the one the eWUŚ account refers to later. RECEPTA is emptied before
        // RECEPTA_PULA because its rows name their pool.
        sql({QStringLiteral("UPDATE OR INSERT INTO KONFIGURACJA_RECEPTY (OBIEKT, WARTOSC) VALUES (3, 'T') "
                            "MATCHING (OBIEKT)"),
             QStringLiteral("INSERT INTO SL_KASA_CHORYCH (ID_KASA_CHORYCH, KOD, NAZWA, STAN) VALUES (900, "
                            "'07', 'Mazowiecki', 'OK')"),
             QStringLiteral("DELETE FROM RECEPTA"), QStringLiteral("DELETE FROM RECEPTA_PULA")});
    }
    void TearDown() override
    {
        // The recorders hold a pointer to this fixture, so they must be gone before it is; a later
        // call would write into a destroyed object.
        app::hooks() = {};
        SchemaDatabaseTest::TearDown();
    }
    // A pool with `free` numbers SP_RECEPTA may still draw, and one already issued.
    void addPool(int id, const QString &name, const char *domyslny, const char *zablokowana, int free)
    {
        QStringList statements{
            QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, NAZWA, ZAKRES_OD, ZAKRES_DO, "
                           "DOMYSLNY, ZABLOKOWANA) VALUES (%1, '%2', '1', '99', '%3', '%4')")
                .arg(id)
                .arg(name, QLatin1String(domyslny), QLatin1String(zablokowana))};
        // The loop includes free itself, so it makes free + 1 rows and marks the last one as
        // issued. Pool 1 with free = 2 gets 1000 and 1001 unissued and 1002 issued; free = 0
        // leaves a single issued number. Ids of different pools stay apart while free is below
        // 1000.
        for (int n = 0; n <= free; ++n)
            statements << QStringLiteral(
                              "INSERT INTO RECEPTA (ID_RECEPTA, RECEPTY_PULA_ID, NUMER, WYSTAWIONA) "
                              "VALUES (%1, %2, '%3', '%4')")
                              .arg(id * 1000 + n)
                              .arg(id)
                              .arg(id * 1000 + n)
                              .arg(n == free ? "T" : "N");
        sql(statements);
    }
    std::vector<QString> poolWarnings()
    {
        std::vector<QString> texts;
        // Boxes of other tasks land in the same list, so the pool warnings are picked out by the
        // word they start with.
        for (const auto &b : boxes.shown)
            if (b.text.startsWith(QLatin1String("UWAGA")))
                texts.push_back(b.text);
        return texts;
    }
};

TEST_F(PostLoginTest, PoolWarningBelowTenFreeNumbersOfTheDefaultUnblockedPool)
{
    struct Pool {
        const char *domyslny, *zablokowana;
        int free;
    };
    // The limit is pinned from both sides: 9 free numbers warn, 10 do not. The issued number must
    // not count, since the first pool has 10 rows but only 9 free. In the fourth case both pools
    // are below ten, but one is not the default and the other is blocked, so neither warns.
    struct Case {
        std::vector<Pool> pools;
        bool numbered;
        int warnings;
    } cases[] = {
        {{{"T", "N", 9}}, true, 1},
        {{{"T", "N", 10}}, true, 0},
        {{{"T", "N", 0}}, false, 0},               // numbering off
        {{{"N", "N", 2}, {"T", "T", 2}}, true, 0}, // no default unblocked pool
        {{}, true, 0},
    };
    for (const Case &c : cases) {
        // Pools of the case before would still count in this one, and the ids start from 1 again,
        // so both tables are emptied first.
        sql({QStringLiteral("DELETE FROM RECEPTA"), QStringLiteral("DELETE FROM RECEPTA_PULA"),
             QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = '%1' WHERE OBIEKT = 3")
                 .arg(c.numbered ? "T" : "N")});
        int id = 1;
        for (const Pool &p : c.pools)
            addPool(id++, QStringLiteral("Pula"), p.domyslny, p.zablokowana, p.free);
        boxes.shown.clear();
        app::uruchom_zadania_po_logowaniu();
        EXPECT_EQ(int(poolWarnings().size()), c.warnings)
            << c.pools.size() << " pools, numbered " << c.numbered;
    }
    sql({QStringLiteral("DELETE FROM RECEPTA"), QStringLiteral("DELETE FROM RECEPTA_PULA"),
         QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'T' WHERE OBIEKT = 3")});
    addPool(1, QStringLiteral("Pula A"), "T", "N", 9);
    boxes.shown.clear();
    app::uruchom_zadania_po_logowaniu();
    // This has to stop the test when it fails, because the next line reads the first element.
    ASSERT_EQ(poolWarnings().size(), 1u);
    EXPECT_EQ(poolWarnings()[0],
              QStringLiteral("UWAGA: Mała ilość dostępnych recept !\rNazwa recept: Pula A\r"
                             "Ilość: 9\rProszę w module konfiguracji dodać nowe recepty !"));
}

TEST_F(PostLoginTest, EwusAccountIsTriedOnlyWithAutomaticVerification)
{
    // The password is stored enciphered while the hook is expected to get it in plain text, so the
    // task has to decipher it on the way. With AUTOMAT at 0 the hook must not be called at all.
    sql(QStringLiteral(
            "UPDATE OR INSERT INTO EWUS_DANE (ID_EWUS_DANE, UZYTKOWNIK, HASLO, ZAKLAD_OPIEKI, CZY_LEKARZ, "
            "KASA_CHORYCH_ID, AUTOMAT) VALUES (1, 'lekarz1', '%1', '123456789', 1, 900, 0) MATCHING "
            "(ID_EWUS_DANE)")
            .arg(core::szyfruj_haslo(QStringLiteral("qwerty"))));
    std::vector<app::KontoEwus> tried;
    app::WynikTestuEwus answer;
    // The hook captures answer by reference, so a case changes the reply by assigning to it,
    // without setting the hook again.
    app::hooks().testKontaEwus = [&](const app::KontoEwus &konto) {
        tried.push_back(konto);
        order.push_back(QStringLiteral("ewus"));
        return answer;
    };
    app::uruchom_zadania_po_logowaniu();
    EXPECT_TRUE(tried.empty());

    sql(QStringLiteral("UPDATE EWUS_DANE SET AUTOMAT = 1"));
    struct Case {
        app::WynikTestuEwus answer;
        // Only the first flag true with the second false brings a box. The last answer has both
        // false and stays silent, although it too carries a text.
        bool notice;
    } cases[] = {{{true, true, QStringLiteral("ok")}, false},
                 {{true, false, QStringLiteral("Konto nieaktywne")}, true},
                 {{false, false, QStringLiteral("brak połączenia")}, false}};
    for (const Case &c : cases) {
        answer = c.answer;
        boxes.shown.clear();
        tried.clear();
        app::uruchom_zadania_po_logowaniu();
        ASSERT_EQ(tried.size(), 1u);
        EXPECT_EQ(tried[0].uzytkownik, QStringLiteral("lekarz1"));
        EXPECT_EQ(tried[0].haslo, QStringLiteral("qwerty"));
        EXPECT_EQ(tried[0].zaklad_opieki, QStringLiteral("123456789"));
        EXPECT_TRUE(tried[0].czy_lekarz);
        EXPECT_EQ(tried[0].kod_oddzialu, QStringLiteral("07"));
        // The check for an empty list comes first because back() needs an element; the caption
        // then tells this notice from other boxes.
        const bool shown = !boxes.shown.empty() && boxes.shown.back().caption == QStringLiteral("Komunikat");
        EXPECT_EQ(shown, c.notice) << c.answer.informacja.toStdString();
        if (c.notice) {
            EXPECT_EQ(boxes.shown.back().text, QStringLiteral("SYSTEM EWUŚ\rKonto nieaktywne"));
            EXPECT_EQ(boxes.shown.back().icon, QMessageBox::Information);
        }
    }
}

// The account test after a login shows nothing when the login fails, so error.txt is where its
// reason goes: a service that cannot be reached, an account the client cannot even send.
TEST_F(PostLoginTest, FailedEwusAccountTestLeavesItsReasonInTheLog)
{
    app::zainstaluj_podsystemy();
    // The server is set to the local machine, so the attempt does not depend on the real service
    // and is expected to fail.
    text::writeIniString(core::sciezka_setup_ini(), "EWUS", "Serwer", QStringLiteral("https://127.0.0.1:9"));
    struct Case {
        const char *kod_oddzialu;
        const char *logged;
    };
    for (const Case &c : {Case{"07", "[Tlq_eWUS] "}, Case{"X7", "[Tlq_eWUS] Kod oddzia"}}) {
        SCOPED_TRACE(c.kod_oddzialu);
        // The log may already hold earlier lines. Its size before the call marks where the new
        // text starts, so only what this call wrote is examined.
        const qsizetype before = bytesOf(QStringLiteral("error.txt")).size();
        app::KontoEwus konto;
        konto.uzytkownik = QStringLiteral("lekarz");
        konto.haslo = QStringLiteral("haslo");
        konto.kod_oddzialu = QString::fromLatin1(c.kod_oddzialu);
        EXPECT_FALSE(app::hooks().testKontaEwus(konto).zalogowany);
        const QByteArray added = bytesOf(QStringLiteral("error.txt")).mid(before);
        EXPECT_TRUE(added.contains(c.logged)) << added.constData();
        EXPECT_TRUE(added.endsWith("\r\n")) << "one whole line";
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PostLoginTest, TasksRunInOrderAndOneFailureDoesNotStopTheRest)
{
    addPatient(1, QStringLiteral("80010112345"), QStringLiteral("OK"));
    // Taking 1 from a timestamp takes off one day, which makes the open visit an old one. With
    // numbering off and no eWUŚ hook, the failed upgrade is the only expected source of a box.
    sql({QStringLiteral(
             "INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) VALUES (1, 1, 1, 'NOWY')"),
         QStringLiteral("UPDATE WIZYTA SET DATA_START = CURRENT_TIMESTAMP - 1 WHERE ID_WIZYTA = 1"),
         QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'N' WHERE OBIEKT = 3")});
    // This replaces the recorder of SetUp with one that notes its turn and then throws. The
    // exception's text must end up in a box, while the old visit still goes from NOWY to OK and
    // the notice still comes.
    app::hooks().aktualizacjaBazy = [this] {
        order.push_back(QStringLiteral("upgrade"));
        throw std::runtime_error("upgrade step failed");
    };
    app::uruchom_zadania_po_logowaniu();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("upgrade"), QStringLiteral("notice 2017 201702")}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("upgrade step failed"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM WIZYTA WHERE ID_WIZYTA = 1")).toString(),
              QStringLiteral("OK"));
}

// A database as delivered is brought up to date by the first task of the first login.
class FirstLoginTest : public test::SchemaDatabaseTest
{
protected:
    // Asks the base fixture for a database at version 131, which the test confirms before it runs
    // the tasks.
    int schemaVersion() const override { return 131; }
    void TearDown() override
    {
        app::hooks() = {};
        SchemaDatabaseTest::TearDown();
    }
};

TEST_F(FirstLoginTest, UpgradeRunComesFirstAndTheRestRunsOnTheNewSchema)
{
    app::hooks() = {};
    app::zainstaluj_podsystemy();
    // The notice is switched off after the installation, which could have set it, because the test
    // treats any box as a failure.
    app::hooks().nowszaWersja = {};
    // The row with the highest ID_WERSJA is the current version; the same query is run before and
    // after the tasks.
    const QString version =
        QStringLiteral("SELECT FIRST 1 NUMER_1 FROM WERSJA WHERE MODUL = 'BAZA' ORDER BY ID_WERSJA DESC");
    ASSERT_EQ(scalar(version).toInt(), 131);
    app::uruchom_zadania_po_logowaniu();
    EXPECT_EQ(scalar(version).toInt(), database::currentSchemaVersion);
    for (const auto &b : boxes.shown)
        ADD_FAILURE() << b.caption.toStdString() << ": " << b.text.toStdString();
}

} // namespace
