// The standard boxes, the error log line and its lock-conflict box, folders in the program's folder.
#include "core/funkcje.h"
#include "platform/widgets/smooth_button.h"
#include "program_folder_fixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kalvora::core;
using kalvora::test::ProgramFolderTest;

namespace
{

TEST(MessageBoxTest, BoxesShowTheirCaptionsIconsAndAnswers)
{
    // Takes the place of real boxes while it lives. Queued answers are used up in order, one for
    // each question, and each box is recorded in shown.
    ScriptedMessages boxes;
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::No);
    boxes.answer(QMessageBox::Yes);
    EXPECT_TRUE(pytanie(QStringLiteral("Zamknąć wizytę ?")));
    EXPECT_FALSE(pytanie(QStringLiteral("x")));
    EXPECT_TRUE(czy_usunac());
    // The fourth question finds the queue empty, gets No and is counted in unanswered.
    EXPECT_FALSE(czy_usunac()); // nothing queued: the safe answer
    // An ASSERT, since the indexing below would run past the end if a box were missing.
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.unanswered, 1);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Pytanie..."));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Zamknąć wizytę ?"));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes.shown[2].text, QStringLiteral("Czy na pewno usunąć ?"));
    EXPECT_EQ(boxes.shown[2].caption, QStringLiteral("Pytanie..."));
    // czy_usunac shares its caption with pytanie but carries the information icon instead of the
    // question one.
    EXPECT_EQ(boxes.shown[2].icon, QMessageBox::Information);

    // Three letters choose an icon; an unknown letter and an empty string both give a box without
    // one.
    struct Kind {
        const char *rodzaj;
        QMessageBox::Icon icon;
    } kinds[] = {{"I", QMessageBox::Information},
                 {"E", QMessageBox::Critical},
                 {"O", QMessageBox::Warning},
                 {"X", QMessageBox::NoIcon},
                 {"", QMessageBox::NoIcon}};
    for (const Kind &k : kinds) {
        komunikat(QStringLiteral("tekst"), QString::fromLatin1(k.rodzaj));
        // The list keeps growing through the loop, so the box just shown is the last one, not a
        // fixed index.
        EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("Komunikat"));
        EXPECT_EQ(boxes.shown.back().icon, k.icon) << k.rodzaj;
        EXPECT_EQ(boxes.shown.back().buttons, QMessageBox::Ok);
    }
}

// Pins the two things a log line's timestamp depends on, the clock and the default locale. Both
// are global to the process, so TearDown has to put them back for the tests that follow.
class ErrorLogTest : public ProgramFolderTest
{
protected:
    ClockHandler previousClock;
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A locale whose short date is year-month-day with hyphens.
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        // The month, day and seconds have one digit, so the expected text also proves the zero
        // padding. The handler that was set before is kept for TearDown.
        previousClock = setClock([] { return QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)); });
    }
    void TearDown() override
    {
        setClock(previousClock);
        QLocale::setDefault(QLocale::system());
        ProgramFolderTest::TearDown();
    }
};

TEST_F(ErrorLogTest, AppendsOneCodePageLinePerFailure)
{
    dopisz_do_dziennika(QStringLiteral("p_wizyty"), QStringLiteral("X"));
    dopisz_do_dziennika(QStringLiteral("p_pacjent"), QStringLiteral("Błąd: zażółć\nline two"));
    // The second call appends after the first. Each entry ends in CR LF, while the line feed
    // inside a message is kept as it is. Polish letters take one code page byte each. The literal
    // is split after \xb9 because the hex escape would otherwise take the following "d" as another
    // digit.
    EXPECT_EQ(bytesOf(QStringLiteral("error.txt")), QByteArray("2021-03-03 14:05:09[p_wizyty] X\r\n"
                                                               "2021-03-03 14:05:09[p_pacjent] B\xb3\xb9"
                                                               "d: za\xbf\xf3\xb3\xe6\nline two\r\n"));
}

TEST_F(ErrorLogTest, LockConflictsShowTheRetryNotice)
{
    // The notice replaces the message only when the text starts with "deadlock" in lower case. A
    // leading space, the word further on or a capital D leaves the message as it came.
    struct Case {
        QString message;
        QString shown;
    } cases[] = {
        {QStringLiteral(
             "deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 12"),
         QStringLiteral("Blokada transakcji... \rSpróbój za chwilę....")},
        {QStringLiteral("deadlock"), QStringLiteral("Blokada transakcji... \rSpróbój za chwilę....")},
        {QStringLiteral(" deadlock"), QStringLiteral(" deadlock")},
        {QStringLiteral("lock conflict: deadlock"), QStringLiteral("lock conflict: deadlock")},
        {QStringLiteral("Deadlock"), QStringLiteral("Deadlock")},
    };
    for (const Case &c : cases) {
        pokaz_blad(c.message);
        EXPECT_EQ(boxes.shown.back().text, c.shown) << c.message.toStdString();
        EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("BŁĄD"));
        EXPECT_EQ(boxes.shown.back().icon, QMessageBox::Critical);
    }
}

TEST_F(ErrorLogTest, AnUnwritableLogIsNotSilent)
{
    // A folder with the log's name makes opening it for writing fail for every user, even root,
    // which permission bits would not do.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("error.txt")));
    EXPECT_THROW(dopisz_do_dziennika(QStringLiteral("p"), QStringLiteral("x")), std::runtime_error);
}

using FolderTest = ProgramFolderTest;

TEST_F(FolderTest, MakesFoldersAndReportsWhatIsInTheWay)
{
    EXPECT_TRUE(utworz_katalog(file(QStringLiteral("PDF"))));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("PDF"))).isDir());
    // A folder that already exists counts as success and shows no box.
    EXPECT_TRUE(utworz_katalog(file(QStringLiteral("PDF"))));
    EXPECT_TRUE(boxes.shown.empty());

    // A plain file with the wanted name stands in the way, so the folder can't be made and the
    // call has to return false and show one box naming the path.
    QFile blocker(file(QStringLiteral("KOPIE")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(utworz_katalog(file(QStringLiteral("KOPIE"))));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QLatin1Char('\r')));
    EXPECT_TRUE(boxes.shown[0].text.contains(file(QStringLiteral("KOPIE"))));
}

TEST(HoverTest, ButtonsLightUpYellowAndGoBackToSkyBlue)
{
    kalvora::widgets::SmoothButton button(QStringLiteral("Koniec"));
    podlacz_podswietlenie(&button);
    // The signals are emitted directly, so the test needs neither a shown window nor a real mouse.
    emit button.entered();
    EXPECT_EQ(button.endColor(), QColor(0xFF, 0xFF, 0x00));
    emit button.left();
    EXPECT_EQ(button.endColor(), QColor(0xA6, 0xCA, 0xF0));
    QWidget plain;
    podswietl_przycisk(&plain); // not a large button: nothing happens
    EXPECT_EQ(podaj_drukarke(QStringLiteral("KARTA")), QStringLiteral("Default"));
}

} // namespace
