// The program's language: Qt's Polish texts on the standard buttons and dialogs, the Polish locale for
// what the windows show, and the error log's date as a Polish system writes it under any locale.
#include "core/jezyk.h"
#include "core/komunikaty.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kalvora::core
{
namespace
{

// Puts the process-wide default QLocale into a known state, lets the program's own code act, and
// checks what Qt and the log then produce. The first test starts from the C locale, calls
// ustaw_jezyk_polski on the application and reads button captions, file dialog strings and a
// freshly built QLocale. The second gives linia_dziennika the same values under three defaults and
// expects one text. TearDown puts the system locale back, because both tests overwrite a setting
// that outlives them.
class JezykTest : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(JezykTest, StandardButtonsDatesAndNumbersArePolishWhateverTheSystemSays)
{
    // With C as the starting default, the Polish checks below cannot pass merely because the
    // machine itself runs in Polish.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(ustaw_jezyk_polski(*qApp)) << "qtbase_pl.qm of qt6-translations-l10n";

    QMessageBox box(QMessageBox::Question, QStringLiteral("Pytanie..."), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Save | QMessageBox::Discard |
                        QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, QString> buttons[] = {
        {QMessageBox::Yes, QStringLiteral("Tak")},       {QMessageBox::No, QStringLiteral("Nie")},
        {QMessageBox::Save, QStringLiteral("Zachowaj")}, {QMessageBox::Discard, QStringLiteral("Odrzuć")},
        {QMessageBox::Cancel, QStringLiteral("Anuluj")},
    };
    // A button's text may carry an & that marks its shortcut key, so it is removed before the
    // captions are compared.
    for (const auto &[button, text] : buttons)
        EXPECT_EQ(box.button(button)->text().remove(QLatin1Char('&')), text);

    QFileDialog dialog(nullptr, QStringLiteral("Odtworzenie"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList translated = {QFileDialog::tr("File &name:"), QFileDialog::tr("Look in:")};
    EXPECT_NE(translated, QStringList({QStringLiteral("File &name:"), QStringLiteral("Look in:")}));

    // A QLocale built without arguments takes the current default, so it shows what the call above
    // installed.
    const QLocale locale;
    EXPECT_EQ(locale.language(), QLocale::Polish);
    EXPECT_EQ(locale.toString(QDate(2027, 1, 2), QStringLiteral("d MMMM yyyy")),
              QStringLiteral("2 stycznia 2027"));
    EXPECT_EQ(locale.toString(1.5, 'f', 1), QStringLiteral("1,5"));
}

TEST_F(JezykTest, TheErrorLogDateIsThePolishSystemsUnderAnyLocale)
{
    // Month, day, hour, minute and second all have one digit, so the expected text proves the zero
    // padding: 8:05:09 is written 08:05:09.
    const QDateTime when(QDate(2027, 1, 2), QTime(8, 5, 9));
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(linia_dziennika(when, QStringLiteral("p_wizyty"), QStringLiteral("X")),
                  QStringLiteral("2027-01-02 08:05:09[p_wizyty] X"))
            << locale.name().toStdString();
    }
}

} // namespace
} // namespace kalvora::core
