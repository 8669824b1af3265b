// The "Definicja ICD10" dialog on a real database: a new entry gets its key from the generator before
// the save and is listed by the view; an empty or over-long code or description is refused with a
// message and the focus on its field, and the dialog stays open; an imported entry longer than what
// the dialog lets anyone type keeps its text; a save the database refuses ends with Abort.
#include "visits/diagnoses_fixture.h"

#include "platform/widgets/bound_edits.h"
#include "support/gui.h"
#include "visits/rozpoznanie_edycja.h"

#include <QTest>

using kalvora::visits::TF_rozpoznanie_edycja;

namespace kalvora::test
{
namespace
{

// Adds nothing to DiagnosesTest but a name of its own for the tests. The dialog is opened with 0
// for a new entry or with the key of an existing one, and the results are read from the database,
// not from the dialog.
class RozpoznanieEdycjaTest : public DiagnosesTest
{
protected:
};

TEST_F(RozpoznanieEdycjaTest, ANewEntryIsSavedWithTheGeneratorsKey)
{
    auto okno = otworz<TF_rozpoznanie_edycja>(0);
    typeText(okno->E_kod, QStringLiteral("J06.9"));
    okno->M_opis->setFocus();
    typeText(okno->M_opis, QStringLiteral("Ostre zakażenie górnych dróg oddechowych"));
    QTest::keyClick(okno->M_opis, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    EXPECT_EQ(okno->KOD, QStringLiteral("J06.9"));
    // GEN_ID with a step of 0 reads the generator without advancing it. Equality means the key
    // came from the generator and that nothing drew another one after it.
    EXPECT_EQ(okno->NOWY_ID,
              scalar(QStringLiteral("SELECT GEN_ID(GEN_ROZPOZNANIE, 0) FROM RDB$DATABASE")).toInt());
    EXPECT_EQ(dictionaryRows(),
              QStringList{QStringLiteral("J06.9|Ostre zakażenie górnych dróg oddechowych|OK|<null>")});
}

TEST_F(RozpoznanieEdycjaTest, TypingStopsAtTheDialogsLimits)
{
    auto okno = otworz<TF_rozpoznanie_edycja>(0);
    // Six characters against a limit of five: the last "1" is dropped and "J06.9" stays.
    typeText(okno->E_kod, QStringLiteral("J06.91"));
    EXPECT_EQ(okno->E_kod->text(), QStringLiteral("J06.9"));
    okno->M_opis->setFocus();
    // 260 letters go ten past the limit of 250, so the field must have stopped taking them.
    typeText(okno->M_opis, QString(260, QLatin1Char('a')));
    EXPECT_EQ(okno->M_opis->toPlainText().size(), TF_rozpoznanie_edycja::najdluzszy_opis);
}

TEST_F(RozpoznanieEdycjaTest, EmptyOrOverlongFieldsAreRefusedInTheDialog)
{
    // An invalid QVariant stands for a field without a value. The code and description are
    // QVariants so that the same table can hold that case, blanks and real text.
    struct Case {
        const char *name;
        QVariant kod;
        QVariant opis;
        const char *message;
        bool focusOnCode;
    };
    // Each over-long value is one character past its limit, 6 for 5 and 251 for 250. Three spaces
    // count as no code, so the check cannot rest on the length alone.
    const Case cases[] = {
        {"no code", QVariant(), QStringLiteral("Opis"), "Wpisz kod rozpoznania.", true},
        {"only spaces in the code", QStringLiteral("   "), QStringLiteral("Opis"), "Wpisz kod rozpoznania.",
         true},
        {"code over 5", QStringLiteral("J06.91"), QStringLiteral("Opis"), "najwyżej 5 znaków", true},
        {"no description", QStringLiteral("J06"), QVariant(), "Wpisz opis rozpoznania.", false},
        {"description over 250", QStringLiteral("J06"), QString(251, QLatin1Char('x')), "najwyżej 250 znaków",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        auto okno = otworz<TF_rozpoznanie_edycja>(0);
        // The values go straight into the dataset because the fields cut typed text at their
        // limits, as the previous test shows, and the check on saving would then have nothing
        // over-long to refuse.
        okno->p_rozpoznanie.setValue(QStringLiteral("KOD"), c.kod);
        okno->p_rozpoznanie.setValue(QStringLiteral("OPIS"), c.opis);
        // Sent to the dialog and not to a field, so the focus checked below is the one the refusal
        // has set.
        QTest::keyClick(okno.get(), Qt::Key_F9);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Komunikat"));
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.message)))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(okno->isVisible());
        // Both casts are needed because the two fields are pointers to different classes, and the
        // conditional operator wants one common type.
        EXPECT_EQ(QApplication::focusWidget(),
                  c.focusOnCode ? static_cast<QWidget *>(okno->E_kod) : static_cast<QWidget *>(okno->M_opis));
        EXPECT_TRUE(dictionaryRows().isEmpty());
    }
}

TEST_F(RozpoznanieEdycjaTest, AnImportedEntryLongerThanTheDialogsLimitsKeepsItsText)
{
    // Six characters repeated 42 times give 252, two more than the dialog lets anyone type, and
    // left(255) cuts nothing off. The text also ends in a space, which must survive.
    const QString opis = QStringLiteral("słowo ").repeated(42).left(255);
    const int id = addEntry(QStringLiteral("M80.05"), opis, 1);
    auto okno = otworz<TF_rozpoznanie_edycja>(id);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Edycja rozpoznania"));
    EXPECT_EQ(okno->E_kod->text(), QStringLiteral("M80.05"));
    EXPECT_EQ(okno->M_opis->toPlainText(), opis);
    QTest::keyClick(okno->E_kod, Qt::Key_F9);
    EXPECT_EQ(okno->result(), QDialog::Accepted);
    // Both the code and the description are over the limits, yet no message may appear, since
    // neither was changed here.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT KOD || '|' || OPIS FROM ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(id))
            .toString(),
        QStringLiteral("M80.05|") + opis);
}

TEST_F(RozpoznanieEdycjaTest, ASaveTheDatabaseRefusesEndsWithAbort)
{
    const int id = addEntry(QStringLiteral("K30"), QStringLiteral("Niestrawność"));
    // The trigger acts on updates, so the entry has to be added first and the refusal then hits
    // the dialog's save.
    sql(QStringList{QStringLiteral("CREATE EXCEPTION E_ODMOWA 'odmowa zapisu'"),
                    QStringLiteral("CREATE TRIGGER T_ODMOWA FOR ROZPOZNANIE BEFORE UPDATE AS BEGIN "
                                   "EXCEPTION E_ODMOWA; END")});
    auto okno = otworz<TF_rozpoznanie_edycja>(id);
    okno->E_kod->setFocus();
    // A typed change gives the dialog something to write, so that the update reaches the trigger.
    typeText(okno->E_kod, QStringLiteral(".0"));
    QTest::keyClick(okno->E_kod, Qt::Key_F9);
    // Unlike the description window, which stays open after a failed save, this dialog ends, with
    // a result separate from Accepted.
    EXPECT_EQ(okno->result(), TF_rozpoznanie_edycja::Abort);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("BŁĄD"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT KOD FROM ROZPOZNANIE WHERE ID_ROZPOZNANIE = %1").arg(id)).toString(),
        QStringLiteral("K30"));
}

} // namespace
} // namespace kalvora::test
