// The post-login tasks in their order: upgrade, pool warning, eWUŚ account test, old visits, notice.
#include "app/hooks.h"
#include "app/po_logowaniu.h"
#include "core/hasla.h"
#include "support/core_database.h"

#include <gtest/gtest.h>

using namespace kalvora;

namespace {

class PostLoginTest : public test::CoreDatabaseTest {
protected:
    std::vector<QString> order;

    void SetUp() override
    {
        CoreDatabaseTest::SetUp();
        app::hooks() = {};
        app::hooks().aktualizacjaBazy = [this] { order.push_back(QStringLiteral("upgrade")); };
        app::hooks().nowszaWersja = [this](const QString &text, int number) {
            order.push_back(QStringLiteral("notice %1 %2").arg(text).arg(number));
        };
        sql({QStringLiteral("INSERT INTO KONFIGURACJA_RECEPTY VALUES (3, 'T')"),
             QStringLiteral("INSERT INTO SL_KASA_CHORYCH VALUES (7, '07', 'Mazowiecki', 'OK')")});
    }
    void TearDown() override
    {
        app::hooks() = {};
        CoreDatabaseTest::TearDown();
    }
    std::vector<QString> poolWarnings()
    {
        std::vector<QString> texts;
        for (const auto &b : boxes.shown)
            if (b.text.startsWith(QLatin1String("UWAGA")))
                texts.push_back(b.text);
        return texts;
    }
};

TEST_F(PostLoginTest, PoolWarningBelowTenFreeNumbersOfTheDefaultUnblockedPool)
{
    struct Case {
        QStringList pools;
        bool numbered;
        int warnings;
    } cases[] = {
        {{"(1, 'Pula A', 'T', 'N', 9)"}, true, 1},
        {{"(1, 'Pula A', 'T', 'N', 10)"}, true, 0},
        {{"(1, 'Pula A', 'T', 'N', 0)"}, false, 0}, // numbering off
        {{"(1, 'Pula A', 'N', 'N', 2)", "(2, 'Pula B', 'T', 'T', 2)"}, true, 0}, // no default unblocked pool
        {{}, true, 0},
    };
    for (const Case &c : cases) {
        sql({QStringLiteral("DELETE FROM RECEPTA_PULA"),
             QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = '%1'").arg(c.numbered ? "T" : "N")});
        for (const QString &p : c.pools)
            sql(QStringLiteral("INSERT INTO RECEPTA_PULA VALUES ") + p);
        boxes.shown.clear();
        app::uruchom_zadania_po_logowaniu();
        EXPECT_EQ(int(poolWarnings().size()), c.warnings) << c.pools.join(' ').toStdString();
    }
    sql({QStringLiteral("DELETE FROM RECEPTA_PULA"), QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'T'"),
         QStringLiteral("INSERT INTO RECEPTA_PULA VALUES (1, 'Pula A', 'T', 'N', 9)")});
    boxes.shown.clear();
    app::uruchom_zadania_po_logowaniu();
    ASSERT_EQ(poolWarnings().size(), 1u);
    EXPECT_EQ(poolWarnings()[0], QStringLiteral("UWAGA: Mała ilość dostępnych recept !\rNazwa recept: Pula A\r"
                                                "Ilość: 9\rProszę w module konfiguracji dodać nowe recepty !"));
}

TEST_F(PostLoginTest, EwusAccountIsTriedOnlyWithAutomaticVerification)
{
    sql(QStringLiteral("INSERT INTO EWUS_DANE VALUES (1, 'lekarz1', '%1', '123456789', 1, 7, 0)")
            .arg(core::szyfruj_haslo(QStringLiteral("qwerty"))));
    std::vector<app::KontoEwus> tried;
    app::WynikTestuEwus answer;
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
        const bool shown = !boxes.shown.empty() && boxes.shown.back().caption == QStringLiteral("Komunikat");
        EXPECT_EQ(shown, c.notice) << c.answer.informacja.toStdString();
        if (c.notice) {
            EXPECT_EQ(boxes.shown.back().text, QStringLiteral("SYSTEM EWUŚ\rKonto nieaktywne"));
            EXPECT_EQ(boxes.shown.back().icon, QMessageBox::Information);
        }
    }
}

TEST_F(PostLoginTest, TasksRunInOrderAndOneFailureDoesNotStopTheRest)
{
    sql({QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, DATA_START, STAN) VALUES (1, CURRENT_TIMESTAMP - 1, 'NOWY')"),
         QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'N'")});
    app::hooks().aktualizacjaBazy = [this] {
        order.push_back(QStringLiteral("upgrade"));
        throw std::runtime_error("upgrade step failed");
    };
    app::uruchom_zadania_po_logowaniu();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("upgrade"), QStringLiteral("notice 2017 201702")}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("upgrade step failed"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT STAN FROM WIZYTA WHERE ID_WIZYTA = 1")).toString(), QStringLiteral("OK"));
}

} // namespace
