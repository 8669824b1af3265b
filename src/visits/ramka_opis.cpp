/*
 * Provides a rich-text editor column with a formatting toolbar, filled from RTF and read back as
 * RTF. Control runs both ways: the toolbar changes the text through zastosuj and wyrownaj, while a
 * moved caret or a new selection sets the toolbar through uaktualnij_pasek. FUpdating keeps the
 * second way from starting the first. wgrywanie is raised while zaladuj_dena reads a document in,
 * so that an owner listening to the editor can tell a load from typing. An owner that wants the
 * column centred calls ustaw_wielkosc with the width at hand.
 */
#include "visits/ramka_opis.h"

#include "platform/richtext/richtextedit.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QAction>
#include <QActionGroup>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIODevice>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Holds until an owner calls ustaw_wielkosc.
constexpr int poczatkowy_margines = 81;
// Stays in the size box only where neither the text nor the default font gives a size in points.
constexpr int poczatkowy_rozmiar = 9;

// Whether every character of the selection has the property; with nothing
// selected, whether the text typed next would have it.
template <typename Warunek> bool w_calym_zaznaczeniu(const QTextEdit *edytor, Warunek warunek)
{
    const QTextCursor kursor = edytor->textCursor();
    if (!kursor.hasSelection())
        return warunek(edytor->currentCharFormat());
    const int od = kursor.selectionStart();
    const int do_ = kursor.selectionEnd();
    for (QTextBlock blok = edytor->document()->findBlock(od); blok.isValid() && blok.position() < do_;
         blok = blok.next()) {
        for (auto it = blok.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Both ranges exclude their end. With 5 to 8 selected, a fragment at 2 of length 3
            // ends at 5 and is skipped, one at 7 is tested and one at 8 is skipped.
            if (fragment.position() + fragment.length() <= od || fragment.position() >= do_)
                continue;
            if (!warunek(fragment.charFormat()))
                return false;
        }
    }
    // Also the answer for a selection that holds no characters, such as a single paragraph break.
    return true;
}

// The first family named by the format; text that names none is drawn in the document's default
// font, so that one is given.
QString rodzina(const QTextCharFormat &format, const QTextDocument *dokument)
{
    const QStringList rodziny = format.fontFamilies().toStringList();
    if (!rodziny.isEmpty() && !rodziny.first().isEmpty())
        return rodziny.first();
    return dokument->defaultFont().family();
}

} // namespace

TR_opis::TR_opis(QWidget *parent) : QWidget(parent)
{
    P_margines = new QWidget(this);
    P_margines->setObjectName(QStringLiteral("P_margines"));
    P_margines->setFixedWidth(poczatkowy_margines);

    P_kolumna = new QWidget(this);
    P_kolumna->setObjectName(QStringLiteral("P_kolumna"));
    P_kolumna->setFixedWidth(szerokosc_kolumny);

    RE_opis = new kalvora::richtext::RichTextEdit(P_kolumna);
    RE_opis->setObjectName(QStringLiteral("RE_opis"));
    RE_opis->setFixedWidth(szerokosc_edytora);
    // A bar that came and went would change the width left for the text and break its lines anew.
    RE_opis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Has to run before the layout below, which takes TB_pasek, and before the first
    // uaktualnij_pasek, which sets the buttons made here.
    zbuduj_pasek();

    auto *kolumna = new QVBoxLayout(P_kolumna);
    kolumna->setContentsMargins(0, 0, 0, 0);
    kolumna->setSpacing(0);
    kolumna->addWidget(TB_pasek);
    kolumna->addWidget(RE_opis, 1, Qt::AlignLeft);

    auto *wiersz = new QHBoxLayout(this);
    wiersz->setContentsMargins(0, 0, 0, 0);
    wiersz->setSpacing(0);
    wiersz->addWidget(P_margines);
    wiersz->addWidget(P_kolumna);
    wiersz->addStretch(1);

    // The toolbar depends on the format at the caret, the caret's paragraph and the extent of the
    // selection, so all three signals lead to it. One user action may send several of them; the
    // update can be repeated with the same outcome.
    connect(RE_opis, &QTextEdit::currentCharFormatChanged, this, [this] { uaktualnij_pasek(); });
    connect(RE_opis, &QTextEdit::cursorPositionChanged, this, [this] { uaktualnij_pasek(); });
    connect(RE_opis, &QTextEdit::selectionChanged, this, [this] { uaktualnij_pasek(); });
    uaktualnij_pasek();
}

QAction *TR_opis::dodaj_przelacznik(const QString &tekst, const QString &nazwa, const QKeySequence &skrot)
{
    auto *akcja = new QAction(tekst, this);
    akcja->setObjectName(nazwa);
    akcja->setCheckable(true);
    if (!skrot.isEmpty()) {
        akcja->setShortcut(skrot);
        // Several frames may live in one window: each answers only while it has the focus.
        akcja->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        akcja->setToolTip(tekst + QStringLiteral(" (") + skrot.toString(QKeySequence::NativeText) + u')');
    }
    // The frame gets the action as well as the toolbar. The shortcut answers within the widgets
    // that own the action, and the editor isn't a child of the toolbar, so the toolbar alone
    // wouldn't cover typing.
    addAction(akcja);
    TB_pasek->addAction(akcja);
    return akcja;
}

void TR_opis::zbuduj_pasek()
{
    TB_pasek = new QToolBar(P_kolumna);
    TB_pasek->setObjectName(QStringLiteral("TB_pasek"));
    TB_pasek->setToolButtonStyle(Qt::ToolButtonTextOnly);

    A_pogrubienie = dodaj_przelacznik(QStringLiteral("Pogrubienie"), QStringLiteral("A_pogrubienie"),
                                      QKeySequence(Qt::CTRL | Qt::Key_B));
    A_kursywa = dodaj_przelacznik(QStringLiteral("Kursywa"), QStringLiteral("A_kursywa"),
                                  QKeySequence(Qt::CTRL | Qt::Key_I));
    A_podkreslenie = dodaj_przelacznik(QStringLiteral("Podkreślenie"), QStringLiteral("A_podkreslenie"),
                                       QKeySequence(Qt::CTRL | Qt::Key_U));
    A_przekreslenie =
        dodaj_przelacznik(QStringLiteral("Przekreślenie"), QStringLiteral("A_przekreslenie"), QKeySequence());
    // Tool buttons show the icon text, so the letter appears on the bar while the full name stays
    // the action's text.
    A_pogrubienie->setIconText(QStringLiteral("B"));
    A_kursywa->setIconText(QStringLiteral("I"));
    A_podkreslenie->setIconText(QStringLiteral("U"));
    A_przekreslenie->setIconText(QStringLiteral("S"));
    TB_pasek->addSeparator();

    A_do_lewej = dodaj_przelacznik(QStringLiteral("Do lewej"), QStringLiteral("A_do_lewej"), QKeySequence());
    A_do_srodka =
        dodaj_przelacznik(QStringLiteral("Do środka"), QStringLiteral("A_do_srodka"), QKeySequence());
    A_do_prawej =
        dodaj_przelacznik(QStringLiteral("Do prawej"), QStringLiteral("A_do_prawej"), QKeySequence());
    // A justified paragraph lights none of the three.
    G_wyrownanie = new QActionGroup(this);
    // The policy also lets a click switch the lit button off, which reaches wyrownaj as false.
    G_wyrownanie->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {A_do_lewej, A_do_srodka, A_do_prawej})
        G_wyrownanie->addAction(a);
    TB_pasek->addSeparator();

    CB_czcionka = new QFontComboBox(TB_pasek);
    CB_czcionka->setObjectName(QStringLiteral("CB_czcionka"));
    CB_czcionka->setFontFilters(QFontComboBox::AllFonts);
    CB_czcionka->setEditable(false);
    TB_pasek->addWidget(CB_czcionka);

    SE_rozmiar = new QSpinBox(TB_pasek);
    SE_rozmiar->setObjectName(QStringLiteral("SE_rozmiar"));
    SE_rozmiar->setRange(1, 1638);
    SE_rozmiar->setValue(poczatkowy_rozmiar);
    // Typed digits take effect on Enter, not one keystroke at a time.
    SE_rozmiar->setKeyboardTracking(false);
    TB_pasek->addWidget(SE_rozmiar);

    // Wires a style button to the one property it sets. The format starts empty, so merging it
    // changes that property and leaves the others of the text alone, even where they differ within
    // the selection.
    const auto styl = [this](QAction *akcja, auto ustaw) {
        connect(akcja, &QAction::triggered, this, [this, ustaw](bool wlaczony) {
            if (FUpdating)
                return;
            QTextCharFormat format;
            ustaw(format, wlaczony);
            zastosuj(format);
        });
    };
    styl(A_pogrubienie,
         [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    styl(A_kursywa, [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    styl(A_podkreslenie, [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    styl(A_przekreslenie, [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });

    connect(A_do_lewej, &QAction::triggered, this, [this](bool on) { wyrownaj(Qt::AlignLeft, on); });
    connect(A_do_srodka, &QAction::triggered, this, [this](bool on) { wyrownaj(Qt::AlignHCenter, on); });
    connect(A_do_prawej, &QAction::triggered, this, [this](bool on) { wyrownaj(Qt::AlignRight, on); });

    connect(CB_czcionka, &QFontComboBox::currentFontChanged, this, [this](const QFont &czcionka) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontFamilies({czcionka.family()});
        zastosuj(format);
    });
    // The box sends this signal also when the code sets it, so the test of FUpdating is essential:
    // without it, selecting text of sizes 9 and 12 would be enough to give all of it one size. The
    // font box above needs the test for the same reason.
    connect(SE_rozmiar, &QSpinBox::valueChanged, this, [this](int rozmiar) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontPointSize(rozmiar);
        zastosuj(format);
    });
}

void TR_opis::zastosuj(const QTextCharFormat &format)
{
    // On the selection when there is one, otherwise on the text typed next.
    RE_opis->mergeCurrentCharFormat(format);
    uaktualnij_pasek();
}

void TR_opis::wyrownaj(Qt::Alignment wyrownanie, bool wlaczony)
{
    if (FUpdating)
        return;
    // Switching a button off falls back to the left. A click on the lit A_do_lewej thus changes
    // nothing in the text, and the update below lights it again.
    RE_opis->setAlignment(wlaczony ? wyrownanie : Qt::AlignLeft);
    uaktualnij_pasek();
}

void TR_opis::uaktualnij_pasek()
{
    if (FUpdating)
        return;
    // The setters below send signals whose handlers would format the text; while the flag is up,
    // they return at once. No return may be added before it is lowered, or the toolbar would stop
    // working.
    FUpdating = true;
    // Weights from DemiBold up light the button, though the button itself writes Bold.
    A_pogrubienie->setChecked(w_calym_zaznaczeniu(
        RE_opis, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; }));
    A_kursywa->setChecked(
        w_calym_zaznaczeniu(RE_opis, [](const QTextCharFormat &f) { return f.fontItalic(); }));
    A_podkreslenie->setChecked(
        w_calym_zaznaczeniu(RE_opis, [](const QTextCharFormat &f) { return f.fontUnderline(); }));
    A_przekreslenie->setChecked(
        w_calym_zaznaczeniu(RE_opis, [](const QTextCharFormat &f) { return f.fontStrikeOut(); }));

    // The mask drops the vertical flags, so that the comparisons by equality hold.
    const Qt::Alignment wyrownanie = RE_opis->alignment() & Qt::AlignHorizontal_Mask;
    A_do_lewej->setChecked(wyrownanie == Qt::AlignLeft || wyrownanie == Qt::AlignLeading);
    A_do_srodka->setChecked(wyrownanie == Qt::AlignHCenter);
    A_do_prawej->setChecked(wyrownanie == Qt::AlignRight || wyrownanie == Qt::AlignTrailing);
    if (wyrownanie == Qt::AlignJustify) {
        for (QAction *a : {A_do_lewej, A_do_srodka, A_do_prawej})
            a->setChecked(false);
    }

    // For a mixed selection the font and the size are those at the caret, whereas a style button
    // lights only if the whole selection has the style.
    const QTextCharFormat format = RE_opis->currentCharFormat();
    CB_czcionka->setCurrentFont(QFont(rodzina(format, RE_opis->document())));
    const double rozmiar =
        format.fontPointSize() > 0 ? format.fontPointSize() : RE_opis->document()->defaultFont().pointSizeF();
    // The box holds whole points: text of 10.5 shows as 11 and keeps its 10.5, because FUpdating
    // is up. A default font sized in pixels gives -1 here and leaves the box as it was.
    if (rozmiar > 0)
        SE_rozmiar->setValue(static_cast<int>(std::lround(rozmiar)));
    FUpdating = false;
}

// Replaces the document with what is left to read in pamiec, which must be open for reading. ekran
// has no effect, and the result is true whatever was read.
bool TR_opis::zaladuj_dena(QIODevice &pamiec, int ekran)
{
    Q_UNUSED(ekran);
    QTextDocument *dokument = RE_opis->document();
    dokument->setDocumentMargin(margines_tekstu);
    // No position or selection in the old text is left when the document is replaced.
    RE_opis->moveCursor(QTextCursor::Start);
    uaktualnij_pasek();
    wgrywanie = true;
    kalvora::richtext::readDocument(pamiec.readAll(), *dokument);
    // Set again, so that the margin holds whatever the reading did to the document's settings.
    dokument->setDocumentMargin(margines_tekstu);
    RE_opis->setTextCursor(QTextCursor(dokument));
    wgrywanie = false;
    uaktualnij_pasek();
    return true;
}

void TR_opis::ustaw_wielkosc(int ekran)
{
    int margines = 1;
    // A panel 200 wider than the column gives a margin of 100. One wider than the editor but
    // narrower than the column would give a negative half, which becomes 0; one no wider than the
    // editor gets 1.
    if (ekran > szerokosc_edytora)
        margines = std::max(0, (ekran - szerokosc_kolumny) / 2);
    P_margines->setFixedWidth(margines);
}

QByteArray TR_opis::zapisz_rtf() const
{
    // The empty result is what both windows turn into null. Two empty paragraphs are not an empty
    // document and are written as RTF.
    if (RE_opis->document()->isEmpty())
        return {};
    return kalvora::richtext::writeDocument(*RE_opis->document());
}

void TR_opis::wstaw_rtf(QByteArrayView fragment)
{
    // textCursor gives a copy, so the caret moves past the inserted text only when the copy is set
    // back. wgrywanie stays down, so a listener takes the insertion as an edit.
    QTextCursor kursor = RE_opis->textCursor();
    kalvora::richtext::insertFragment(fragment, kursor);
    RE_opis->setTextCursor(kursor);
    RE_opis->ensureCursorVisible();
}

void TR_opis::ustaw_format_pisania(const QTextCharFormat &format)
{
    // Replaces the format, unlike the merge in zastosuj: properties that the given format lacks
    // are dropped. A selection, if there is one, takes the format too.
    RE_opis->setCurrentCharFormat(format);
    uaktualnij_pasek();
}
