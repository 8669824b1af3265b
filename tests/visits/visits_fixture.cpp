/*
 * Runs visit windows under a logged-in ADMIN, with the pause function shared by all windows
 * swapped for a test callback, and reads the previewed card back as text.
 */
#include "visits_fixture.h"

#include "platform/report/previewwidget.h"
#include "support/gui.h"

#include <QApplication>
#include <QTest>

namespace kalvora::test
{

void VisitWindowTest::SetUp()
{
    VisitCardTest::SetUp();
    baza->Login = QStringLiteral("ADMIN");
    baza->ID_login = 1;
    previousPause = visits::TF_badanie::ustaw_pauze([this](int) {
        // Checked at each pause, so a test may set it after SetUp; calling an empty std::function
        // would throw.
        if (duringPause)
            duringPause();
    });
}

void VisitWindowTest::TearDown()
{
    // The installed lambda captures this fixture, so it must not outlive the test.
    visits::TF_badanie::ustaw_pauze(previousPause);
    VisitCardTest::TearDown();
}

std::unique_ptr<visits::TF_badanie> VisitWindowTest::openWindow(int pacjent)
{
    return otworz<visits::TF_badanie>(pacjent);
}

QString VisitWindowTest::cardText(const visits::TF_badanie &okno)
{
    const auto &report = named<report::PreviewWidget>(okno, "frxPreview1")->report();
    QStringList pages;
    for (int p = 0; p < report.pageCount(); ++p)
        pages << pageText(report, p);
    return pages.join(QLatin1Char('\n'));
}

} // namespace kalvora::test
