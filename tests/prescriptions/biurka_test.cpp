// Two desks as two processes printing numbered prescriptions from one pool at once, through the drugs
// window against one private Firebird server: every prescription gets a number of its own, no number is
// attached twice, and the pool's count of numbers left is exact afterwards.
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/seams.h"
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "database/support/sql.h"
#include "platform/report/printing.h"
#include "platform/widgets/data_grid.h"
#include "prescriptions/leki_wizyta.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvora;
using prescriptions::TF_leki_wizyta;
using testdb::DeskProcess;

namespace
{

constexpr const char *secondDesk = "druga";
constexpr int perDesk = 200;
constexpr int spare = 9;

// A visit of a new patient of its own; returns the visit's key.
int addVisit(db::Connection &c, int key)
{
    testdb::exec(
        c, QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, "
                          "ULICA, KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, "
                          "KASA_CHORYCH, NR_KARTY, STAN) VALUES (%1, 'DESK%1', 'JAN', '8503151234%1', "
                          "'1985-03-15', 1, 'DLUGA 1', '35-001', 'RZESZOW', 1, 1, 1, 9, 'BRAK', 'OK')")
               .arg(key));
    testdb::exec(c, QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) "
                                   "VALUES (%1, %1, 1, 'NOWY')")
                        .arg(key));
    return key;
}

// One desk's day: the drugs window of its visit stays open; each prescription adds the dictionary's drug,
// ticks it alone and prints it, answering "Wydruk prawidłowy ?" with Yes. A lock conflict the desk is
// told of is printed again, as the user would. Returns how many printed; other boxes fail the test.
int printAtDesk(testdb::FirebirdServer &server, const QString &path, int visit, int count)
{
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    int conflicts = 0;
    QStringList errors;
    const core::MessageHandler previous = core::setMessageHandler([&](const core::MessageRequest &m) {
        if (m.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        if (m.text.startsWith(QStringLiteral("Blokada transakcji")))
            ++conflicts;
        else
            errors << m.caption + QStringLiteral(": ") + m.text;
        return QMessageBox::Ok;
    });
    report::setPrintHandler(
        [](const report::PreparedReport &, const report::PrintRequest &) { return true; });
    core::TBaza baza;
    server.configure(baza.IB_Baza, path);
    core::Baza = &baza;

    int printed = 0;
    {
        TF_leki_wizyta okno;
        EXPECT_TRUE(okno.zaladuj_dane(visit));
        for (int i = 0; i < count && errors.isEmpty(); ++i) {
            okno.A_dopisz();
            for (int attempt = 0; attempt < 50 && errors.isEmpty(); ++attempt) {
                okno.p_leki_wizyta.fetchAll();
                auto *model = okno.S_02->gridModel();
                model->catchUp();
                const int last = model->rowCount() - 1;
                if (!model->value(last, QStringLiteral("RECEPTA_ID")).isNull()) {
                    ++printed;
                    break;
                }
                model->setChecked(last, TF_leki_wizyta::kDruk, true);
                okno.A_wydruk();
            }
        }
        // The last prescription is seen printed only by the next look at the list.
        okno.p_leki_wizyta.fetchAll();
    }
    core::Baza = nullptr;
    report::setPrintHandler({});
    core::setMessageHandler(previous);
    core::setProgramFolder({});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    std::printf("desk printed %d, lock conflicts printed again %d\n", printed, conflicts);
    return printed;
}

TEST(PrescriptionDesks, TwoProcessesPrintingFromOnePoolGetDistinctNumbersAndAnExactCount)
{
    KALVORA_SERVER_OR_SKIP(server);
    if (DeskProcess::role() == QLatin1String(secondDesk)) {
        DeskProcess::signalFromDesk(QStringLiteral("gotowa"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("start")));
        const int visit = DeskProcess::contentFromDesk(QStringLiteral("start")).toInt();
        EXPECT_EQ(printAtDesk(server, DeskProcess::database(), visit, perDesk), perDesk);
        return;
    }

    const QString path = server.createDatabase();
    auto c = server.connect(path);
    const int mine = addVisit(*c, 1);
    const int theirs = addVisit(*c, 2);
    testdb::exec(*c, QStringLiteral("UPDATE KONFIGURACJA_RECEPTY SET WARTOSC = 'T' WHERE OBIEKT = 3"));
    testdb::exec(
        *c, QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, DAWKOWANIE, "
                           "REFUNDACJA, OSOBA_ID, STAN) VALUES (1, 'APAP', 'tabl.', '500 mg', '20 szt.', "
                           "'3 x 1', '100%', 1, 'OK')"));
    testdb::exec(
        *c, QStringLiteral("INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, "
                           "ZAKRES_DO, DOMYSLNY, ZABLOKOWANA, OSOBA_ID, STAN) VALUES (1, 1, 'Pula', 'od', "
                           "'do', 'T', 'N', 1, 'OK')"));
    testdb::exec(*c, QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE VARIABLE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                         "INSERT INTO RECEPTA (ID_RECEPTA, RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, "
                         "OSOBA_ID, STAN) VALUES (GEN_ID(GEN_RECEPTA, 1), 1, '1234' || LPAD(:N, 16, '0') "
                         "|| '50', 'N', 'N', 1, 'OK'); N = N + 1; END END")
                         .arg(2 * perDesk + spare));
    c->close();

    DeskProcess second(QString::fromLatin1(secondDesk), path);
    ASSERT_TRUE(second.waitFor(QStringLiteral("gotowa"))) << second.output().toStdString();
    // Both desks print at the same time.
    second.signal(QStringLiteral("start"), QByteArray::number(theirs));
    EXPECT_EQ(printAtDesk(server, path, mine, perDesk), perDesk);
    ASSERT_TRUE(second.finish(600000)) << second.output().toStdString();

    c = server.connect(path);
    const auto q = [&](const QString &sql) { return testdb::scalar(*c, sql).toInt(); };
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE RECEPTA_ID IS NOT NULL")),
              2 * perDesk);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(DISTINCT RECEPTA_ID) FROM WIZYTA_LEKI")), 2 * perDesk)
        << "no number is attached twice";
    EXPECT_EQ(
        q(QStringLiteral("SELECT COUNT(DISTINCT r.NUMER) FROM WIZYTA_LEKI l JOIN RECEPTA r ON r.ID_RECEPTA = "
                         "l.RECEPTA_ID WHERE r.WYSTAWIONA = 'T'")),
        2 * perDesk);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM WIZYTA_LEKI WHERE RECEPTA_ID IS NULL OR DRUK <> 0")), 0);
    EXPECT_EQ(
        q(QStringLiteral("SELECT COUNT(*) FROM RECEPTA WHERE WYSTAWIONA = 'T' AND ID_RECEPTA NOT IN (SELECT "
                         "RECEPTA_ID FROM WIZYTA_LEKI)")),
        0)
        << "no number is left claimed without its prescription";
    EXPECT_EQ(q(QStringLiteral("SELECT ILE FROM V_RECEPTY_PULA WHERE ID_RECEPTY_PULA = 1")), spare);
}

} // namespace
