/*
 * Drives the text frame through real key presses, toolbar actions and the clipboard, then checks
 * both the document and the state of the toolbar. Most tests build a helper that shows the frame
 * in an active window, loads text through a buffer and gives the editor the focus; this order
 * matters, because key presses depend on focus. Words are found by their text, so the checks do
 * not depend on fixed positions. The effect runs both ways: a button or box changes the selected
 * text, and moving the caret changes what the buttons and boxes show. The last test needs no
 * window, since it reads only widths.
 */
#include "visits/ramka_opis.h"

#include "platform/richtext/richtextedit.h"
#include "platform/richtext/rtfreader.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>

#include <gtest/gtest.h>

namespace
{

// A shown, focused frame holding "alfa beta gamma" in one paragraph and
// "drugi akapit" in a second one.
struct Frame {
    QWidget window;
    // Owned by window through Qt's parent link, so it must not be deleted here.
    TR_opis *ramka;

    // The content is taken by value because QBuffer needs a byte array it can point to and modify.
    // The buffer lives only as long as the constructor, so the frame has to finish reading inside
    // zaladuj_dena.
    explicit Frame(QByteArray content = "alfa beta gamma\ndrugi akapit")
    {
        ramka = new TR_opis(&window);
        window.resize(1000, 600);
        window.show();
        window.activateWindow();
        // The focus set below takes effect for key events once the window is active, hence the
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QBuffer pamiec(&content);
        pamiec.open(QIODevice::ReadOnly);
        ramka->zaladuj_dena(pamiec, 1000);
        ramka->RE_opis->setFocus();
    }

    QTextDocument *doc() const { return ramka->RE_opis->document(); }

    // Selects the word with keys: caret to the word's start, then Ctrl+Shift+Right.
    void selectWord(const QString &word)
    {
        // find() returns a cursor with the word selected. Setting the position without KeepAnchor
        // drops that selection and leaves a bare caret at the word's start.
        QTextCursor c = doc()->find(word);
        c.setPosition(c.selectionStart());
        ramka->RE_opis->setTextCursor(c);
        // The jump to the next word may take the following space into the selection. The checks
        // look at letters inside words, so this does not affect them.
        QTest::keyClick(ramka->RE_opis, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    }

    // Places the caret after the first letter, because the format at a caret is that of the
    // character before it. In "alfa beta gamma" the word "beta" starts at 5, so the caret goes to
    // 6 and the format is that of "b"; at 5 it would be that of the space.
    void caretInto(const QString &word)
    {
        QTextCursor c = doc()->find(word);
        c.setPosition(c.selectionStart() + 1);
        ramka->RE_opis->setTextCursor(c);
    }

    // Uses a cursor of its own, so the editor's caret, selection and toolbar stay as they were. It
    // reports the format of the first letter only.
    QTextCharFormat formatOf(const QString &word) const
    {
        QTextCursor c = doc()->find(word);
        c.setPosition(c.selectionStart() + 1);
        return c.charFormat();
    }
};

} // namespace

TEST(TR_opis, StyleShortcutsActOnTheSelectionAndTheButtonsFollowIt)
{
    // One row per style. The button is a pointer to a member, not to an action, because each case
    // builds a new frame with its own actions.
    struct Case {
        const char *name;
        Qt::Key key;
        QAction *TR_opis::*button;
        bool (*has)(const QTextCharFormat &);
    };
    const Case cases[] = {
        {"bold", Qt::Key_B, &TR_opis::A_pogrubienie,
         [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; }},
        {"italic", Qt::Key_I, &TR_opis::A_kursywa, [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"underline", Qt::Key_U, &TR_opis::A_podkreslenie,
         [](const QTextCharFormat &f) { return f.fontUnderline(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each case, so that bold from one does not remain when italic is tested.
        Frame f;
        QAction *button = f.ramka->*c.button;
        f.selectWord(QStringLiteral("beta"));
        EXPECT_FALSE(button->isChecked());
        QTest::keyClick(f.ramka->RE_opis, c.key, Qt::ControlModifier);
        EXPECT_TRUE(c.has(f.formatOf(QStringLiteral("beta"))));
        // The neighbours on both sides are checked, so a style that spreads past the selected word
        // is caught.
        EXPECT_FALSE(c.has(f.formatOf(QStringLiteral("alfa"))));
        EXPECT_FALSE(c.has(f.formatOf(QStringLiteral("gamma"))));
        EXPECT_TRUE(button->isChecked());

        // From here only the caret moves and no style changes, so the button must follow the text
        // under the caret.
        f.caretInto(QStringLiteral("alfa"));
        EXPECT_FALSE(button->isChecked());
        f.caretInto(QStringLiteral("beta"));
        EXPECT_TRUE(button->isChecked());
        // A selection only partly styled does not light the button.
        QTextCursor both = f.doc()->find(QStringLiteral("alfa beta"));
        f.ramka->RE_opis->setTextCursor(both);
        EXPECT_FALSE(button->isChecked());

        // The same shortcut takes the style off again.
        f.selectWord(QStringLiteral("beta"));
        QTest::keyClick(f.ramka->RE_opis, c.key, Qt::ControlModifier);
        EXPECT_FALSE(c.has(f.formatOf(QStringLiteral("beta"))));
        EXPECT_FALSE(button->isChecked());
    }
}

TEST(TR_opis, StrikeThroughButtonAndTypingAfterBold)
{
    Frame f;
    f.selectWord(QStringLiteral("gamma"));
    f.ramka->A_przekreslenie->trigger();
    EXPECT_TRUE(f.formatOf(QStringLiteral("gamma")).fontStrikeOut());
    EXPECT_FALSE(f.formatOf(QStringLiteral("beta")).fontStrikeOut());

    // With nothing selected the style applies to what is typed next.
    f.caretInto(QStringLiteral("drugi"));
    // The caret has to be at the end with no selection, so that Ctrl+B changes the format for new
    // typing and leaves the existing letters alone.
    f.ramka->RE_opis->moveCursor(QTextCursor::EndOfBlock);
    QTest::keyClick(f.ramka->RE_opis, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(f.ramka->RE_opis, QStringLiteral(" nowe"));
    EXPECT_EQ(f.doc()->lastBlock().text(), QStringLiteral("drugi akapit nowe"));
    // The second check shows that the text already there did not turn bold along with the new
    // word.
    EXPECT_GE(f.formatOf(QStringLiteral("nowe")).fontWeight(), QFont::DemiBold);
    EXPECT_LT(f.formatOf(QStringLiteral("akapit")).fontWeight(), QFont::DemiBold);
}

TEST(TR_opis, SizeTypedIntoTheBoxAppliesToTheSelection)
{
    Frame f;
    EXPECT_EQ(f.ramka->SE_rozmiar->value(), 9);
    f.selectWord(QStringLiteral("beta"));
    // The spin box keeps its line edit as an internal child, so it is looked up by type in order
    // to send it keys as a user would.
    QLineEdit *line = f.ramka->SE_rozmiar->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // Selects the old value, so the digits replace it instead of being added to it.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QStringLiteral("x1x4")); // letters are refused by the box
    // Return completes the entry: the refused letters leave "14". The focus is now in the box, so
    // the size must reach the selection the editor kept from before.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f.formatOf(QStringLiteral("beta")).fontPointSize(), 14.0);
    EXPECT_NE(f.formatOf(QStringLiteral("alfa")).fontPointSize(), 14.0);
    EXPECT_NE(f.formatOf(QStringLiteral("gamma")).fontPointSize(), 14.0);

    f.caretInto(QStringLiteral("alfa"));
    // Moving the caret must update the box, and that update must not be taken for a new size to
    // apply.
    EXPECT_NE(f.ramka->SE_rozmiar->value(), 14);
    f.caretInto(QStringLiteral("beta"));
    EXPECT_EQ(f.ramka->SE_rozmiar->value(), 14);

    // The arrows step the size of the selection too.
    f.selectWord(QStringLiteral("beta"));
    // One step up from the 14 shown for the selection gives 15.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(f.formatOf(QStringLiteral("beta")).fontPointSize(), 15.0);
}

TEST(TR_opis, AlignmentButtonsAndFontSelector)
{
    Frame f;
    f.caretInto(QStringLiteral("beta"));
    EXPECT_TRUE(f.ramka->A_do_lewej->isChecked());
    f.ramka->A_do_srodka->trigger();
    // The mask leaves the horizontal part of the alignment, so a vertical flag cannot upset the
    // comparison. begin() is the first paragraph, the one holding the caret.
    EXPECT_EQ(f.doc()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(f.ramka->A_do_srodka->isChecked());
    EXPECT_FALSE(f.ramka->A_do_lewej->isChecked());
    // The second paragraph is still aligned left, so the centring applied to one paragraph and the
    // buttons have to change back.
    f.caretInto(QStringLiteral("drugi"));
    EXPECT_TRUE(f.ramka->A_do_lewej->isChecked());
    f.ramka->A_do_prawej->trigger();
    EXPECT_EQ(f.doc()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    f.caretInto(QStringLiteral("beta"));
    EXPECT_TRUE(f.ramka->A_do_srodka->isChecked());
    EXPECT_FALSE(f.ramka->A_do_prawej->isChecked());

    const QStringList families = QFontDatabase::families();
    // With a single installed family the chosen font could not differ from that of the other
    // words.
    ASSERT_GE(families.size(), 2) << "the font selector needs installed fonts";
    EXPECT_EQ(f.ramka->CB_czcionka->count(), families.size());
    const QString chosen = families.last();
    f.selectWord(QStringLiteral("gamma"));
    f.ramka->CB_czcionka->setCurrentFont(QFont(chosen));
    // Compared with the family the box reports, not with the requested name. The families come as
    // a list, and value(0) yields an empty string where none is set, so the check on "alfa" also
    // works for text without an explicit family.
    EXPECT_EQ(f.formatOf(QStringLiteral("gamma")).fontFamilies().toStringList().value(0),
              f.ramka->CB_czcionka->currentFont().family());
    EXPECT_NE(f.formatOf(QStringLiteral("alfa")).fontFamilies().toStringList().value(0),
              f.ramka->CB_czcionka->currentFont().family());
}

TEST(TR_opis, LoadingRtfPlainTextOrNothing)
{
    QFile sample(kalvora::test::sourceFile(QStringLiteral("platform/richtext/data/richedit-cp1250.rtf")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    Frame f(sample.readAll());
    EXPECT_TRUE(f.doc()->toPlainText().startsWith(QStringLiteral("Wywiad: ból gardła")));
    EXPECT_DOUBLE_EQ(f.doc()->documentMargin(), TR_opis::margines_tekstu);
    // Both flags must be down again once loading has returned.
    EXPECT_FALSE(f.ramka->wgrywanie);
    EXPECT_FALSE(f.ramka->FUpdating);
    // The toolbar shows the caret's font: bold Arial 10 at the start.
    EXPECT_EQ(f.ramka->SE_rozmiar->value(), 10);
    EXPECT_TRUE(f.ramka->A_pogrubienie->isChecked());
    // Arial may not be installed, so the expected name is the family Qt really uses in its place.
    EXPECT_EQ(f.ramka->CB_czcionka->currentFont().family(),
              QFontInfo(QFont(QStringLiteral("Arial"))).family());

    // What the frame saves reads back to the same text.
    QTextDocument saved;
    // Read into a separate document, so the result comes from the saved bytes alone. The
    // comparison covers the text, not the formatting.
    kalvora::richtext::readDocument(f.ramka->zapisz_rtf(), saved);
    EXPECT_EQ(saved.toPlainText(), f.doc()->toPlainText());

    QByteArray plain("zwykły tekst\nw dwóch wierszach");
    QBuffer pamiec(&plain);
    pamiec.open(QIODevice::ReadOnly);
    // The same frame is loaded again, so the new content must replace the RTF text, not join it.
    // Bytes without an RTF header are taken as plain text.
    f.ramka->zaladuj_dena(pamiec, 0);
    EXPECT_EQ(f.doc()->toPlainText(), QStringLiteral("zwykły tekst\nw dwóch wierszach"));

    QByteArray nothing;
    QBuffer pusta(&nothing);
    pusta.open(QIODevice::ReadOnly);
    f.ramka->zaladuj_dena(pusta, 0);
    EXPECT_TRUE(f.doc()->isEmpty());
    EXPECT_TRUE(f.ramka->zapisz_rtf().isEmpty()) << "an empty area stores no document";
    // The margin is checked after an empty load as well as after an RTF one, since both have to
    // leave it in place.
    EXPECT_DOUBLE_EQ(f.doc()->documentMargin(), TR_opis::margines_tekstu);
}

TEST(TR_opis, TemplateInsertedAtTheCaretAndThroughTheClipboard)
{
    Frame f;
    f.caretInto(QStringLiteral("gamma"));
    // caretInto leaves the caret behind the "g", so it is moved back to the start of the word.
    f.ramka->RE_opis->moveCursor(QTextCursor::StartOfWord);
    // The space after \b only ends the control word. The one after the inner brace is text and
    // lies outside the bold group, so it separates "Wywiad:" from "gamma".
    f.ramka->wstaw_rtf(R"({\rtf1 {\b Wywiad:} })");
    EXPECT_EQ(f.doc()->begin().text(), QStringLiteral("alfa beta Wywiad: gamma"));
    EXPECT_GE(f.formatOf(QStringLiteral("Wywiad")).fontWeight(), QFont::DemiBold);
    // Typing goes on after the inserted text.
    QTest::keyClicks(f.ramka->RE_opis, QStringLiteral("x"));
    EXPECT_EQ(f.doc()->begin().text(), QStringLiteral("alfa beta Wywiad: xgamma"));

    // Copy and paste carry the formatting as RTF.
    f.ramka->RE_opis->setTextCursor(f.doc()->find(QStringLiteral("Wywiad:")));
    QTest::keyClick(f.ramka->RE_opis, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Checks the clipboard itself, so a paste that works through some other format would not hide
    // missing RTF.
    EXPECT_TRUE(kalvora::richtext::isRtf(copied->data(QStringLiteral("text/rtf"))));
    f.ramka->RE_opis->moveCursor(QTextCursor::End);
    QTest::keyClick(f.ramka->RE_opis, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.doc()->lastBlock().text(), QStringLiteral("drugi akapitWywiad:"));
    QTextCursor last(f.doc()->lastBlock());
    // At the end of the paragraph the format is that of the last pasted character, the colon,
    // which must still be bold.
    last.movePosition(QTextCursor::EndOfBlock);
    EXPECT_GE(last.charFormat().fontWeight(), QFont::DemiBold);
}

TEST(TR_opis, WidthCentresTheEditorColumn)
{
    struct Case {
        int ekran;
        int margin;
    };
    // From 773 up the margin is half of what exceeds 773, with halves rounded up: (2000 - 773) / 2
    // = 613.5 gives 614, and (800 - 773) / 2 = 13.5 gives 14. The values 773, 760 and 753 give 0,
    // while 752 and the smaller ones, zero and negative included, give 1.
    const Case cases[] = {{2000, 614}, {1773, 500}, {800, 14}, {773, 0}, {760, 0},
                          {753, 0},    {752, 1},    {0, 1},    {-50, 1}};
    TR_opis ramka;
    // The width before the first call of ustaw_wielkosc.
    EXPECT_EQ(ramka.P_margines->width(), 81);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ekran);
        ramka.ustaw_wielkosc(c.ekran);
        // Equal minimum and maximum fix the width, and they can be read without showing the frame.
        EXPECT_EQ(ramka.P_margines->minimumWidth(), c.margin);
        EXPECT_EQ(ramka.P_margines->maximumWidth(), c.margin);
    }
    // Checked after the last and smallest case: the editor and its column keep their constant
    // widths however narrow the given size is.
    EXPECT_EQ(ramka.RE_opis->width(), TR_opis::szerokosc_edytora);
    EXPECT_EQ(ramka.P_kolumna->width(), TR_opis::szerokosc_kolumny);
}
