// "Dziennik" as a user reaches it: the patient list's F6 opens the chosen patient's log, which names who
// opened the record and who changed it, narrows to one member of staff and saves the list as CSV.
#include "audit/dziennik_pacjenta.h"
#include "audit/odczyt.h"
#include "core/hasla.h"
#include "core/okna.h"
#include "dziennik_fixture.h"
#include "patients/pacjent.h"
#include "patients/wizyta.h"
#include "platform/widgets/data_grid.h"
#include "support/gui.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalvora;
using audit::TF_dziennik;

namespace
{

// These tests write log entries by acting as a member of staff and then look at them in the
// TF_dziennik window. A test logs in through baza before it calls openRecord(), because an entry
// carries whoever is logged in at that moment. SetUp puts a function into core::okna() that builds
// the window; F6 on the patient list leads there, while the CSV test builds the window itself.
// TearDown empties that slot again, since core::okna() outlives the single test.
class DziennikTest : public test::DziennikFixture
{
protected:
    core::ScriptedMessages boxes;

    void SetUp() override
    {
        DziennikFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The window lives on this function's stack and exec() returns only once it is closed. If
        // loading fails it is not shown at all.
        core::okna().dziennikPacjenta = [](QWidget *parent, int id) {
            TF_dziennik okno(parent);
            if (okno.zaladuj_dane(id))
                okno.exec();
        };
    }
    void TearDown() override
    {
        core::okna().dziennikPacjenta = {};
        DziennikFixture::TearDown();
    }

    // The record opened and closed at once: a read of the patient's documents.
    void openRecord()
    {
        {
            // The inner block destroys the card before the wait below, so the record is already
            // closed when the test goes on.
            patients::TF_pacjent karta;
            ASSERT_TRUE(karta.zaladuj_dane(patient));
        }
        // Its entry is written moments later by a thread of its own; a person takes longer.
        audit::poczekaj_na_zapis_odczytow();
    }

    static QStringList column(const QTableWidget &grid, int c)
    {
        QStringList values;
        // Each row must have an item in this column, since QTableWidget::item() returns null for a
        // cell that was never filled.
        for (int r = 0; r < grid.rowCount(); ++r)
            values << grid.item(r, c)->text();
        return values;
    }
};

TEST_F(DziennikTest, F6OnThePatientListShowsWhoReadAndChangedThePatient)
{
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("rejestracja"), QStringLiteral("druga")));
    openRecord();
    ASSERT_TRUE(baza->zapisz_do_bazy(
        QStringLiteral("UPDATE PACJENT SET MIASTO = 'Krosno' WHERE ID_PACJENT = %1").arg(patient)));
    // The second login makes the fourth entry belong to another person than the second and third,
    // which the filter needs to have something to hide.
    ASSERT_TRUE(baza->autoryzacja(QString::fromLatin1(testdb::testAdminLogin),
                                  QString::fromLatin1(testdb::testAdminPassword)));
    openRecord();

    patients::TF_wizyta lista;
    ASSERT_TRUE(lista.zaladuj_dane(patient));
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista));
    QStringList kinds, people, what, old;
    // No grid has -1 rows, so a callback that never ran cannot pass for a filtered list.
    int afterFilter = -1;
    QStringList filteredPeople;
    // This must be armed before the key press, because F6 opens a modal window and the click does
    // not return until it closes. The grid's texts are copied out, as the window is gone by the
    // time they are compared.
    auto shown = test::whenModal<TF_dziennik>([&](TF_dziennik &okno) {
        EXPECT_TRUE(okno.L_pacjent->text().contains(QStringLiteral("KOWALSKI JAN")));
        kinds = column(*okno.S_01, 1);
        people = column(*okno.S_01, 2);
        what = column(*okno.S_01, 4);
        old = column(*okno.S_01, 5);
        // Choosing a person narrows the grid at once: the row count is read straight after, with
        // no button in between.
        okno.CB_osoba->setCurrentIndex(okno.CB_osoba->findText(QStringLiteral("NOWAK ANNA (rejestracja)")));
        afterFilter = okno.S_01->rowCount();
        filteredPeople = column(*okno.S_01, 2);
        QTest::keyClick(okno.S_01, Qt::Key_F9);
    });
    QTest::keyClick(lista.findChild<widgets::DataGrid *>(QStringLiteral("S_01")), Qt::Key_F6);
    ASSERT_TRUE(*shown);
    // The patient added by the test's own connection, then the two reads and the change in between.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("zmiana"), QStringLiteral("odczyt"),
                                  QStringLiteral("zmiana"), QStringLiteral("odczyt")}));
    EXPECT_EQ(people.value(0), QStringLiteral("nieznana"));
    EXPECT_EQ(people.value(1), QStringLiteral("NOWAK ANNA (rejestracja)"));
    EXPECT_NE(people.value(3), people.value(1));
    EXPECT_NE(people.value(3), QStringLiteral("nieznana"));
    EXPECT_EQ(what.value(1), QStringLiteral("Karta pacjenta"));
    EXPECT_EQ(what.value(2), QStringLiteral("Zmiana PACJENT (%1): MIASTO").arg(patient));
    // The old town is the one addPatient stored, since the fixture passes none.
    EXPECT_EQ(old.value(2), QStringLiteral("MIASTO: RZESZÓW"));
    // Entries 1 and 2 are NOWAK's read and change; entry 0 has no known person and entry 3 is the
    // administrator's.
    EXPECT_EQ(afterFilter, 2);
    EXPECT_EQ(filteredPeople, (QStringList{QStringLiteral("NOWAK ANNA (rejestracja)"),
                                           QStringLiteral("NOWAK ANNA (rejestracja)")}));
}

TEST_F(DziennikTest, TheShownListIsSavedAsCsv)
{
    ASSERT_TRUE(baza->autoryzacja(QStringLiteral("rejestracja"), QStringLiteral("druga")));
    openRecord();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dziennik.csv"));
    // Answers the save dialog with the temporary path; the previous handler is put back right
    // after the export.
    const auto previous = core::setFileDialogHandler([&](const core::FileDialogRequest &r) {
        EXPECT_EQ(r.kind, core::FileDialogKind::Save);
        return path;
    });
    TF_dziennik okno;
    ASSERT_TRUE(okno.zaladuj_dane(patient));
    okno.A_eksport();
    core::setFileDialogHandler(previous);
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The heading, the patient's insertion and the read. The empty piece after the last line break
    // is skipped by the split.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("czas,rodzaj,osoba")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",odczyt,NOWAK ANNA (rejestracja),2,")))
        << lines[2].toStdString();
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("Zapisano dziennik w pliku %1").arg(path));
}

} // namespace
