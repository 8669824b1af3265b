/*
 * Maintains the description templates: the grid, the navigator and the name field work on one
 * dataset, while the template's text is carried to and from the frame by hand. pokaz_szablon loads
 * the text when the current row changes, and the before-post hook puts it back into OPIS. The flag
 * wczytywanie tells program loads from typing, since typing switches the row to edit mode. Saving
 * goes through zapisz_szablon and closing through zamknij, which asks first while a row is in edit
 * or insert state.
 */
#include "visits/opis_szablon.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/przyciski_akcji.h"
#include "core/zapytania.h"
#include "platform/richtext/richtextedit.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/dataset_navigator.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "visits/ramka_opis.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalvora::visits
{

namespace
{

const QString selectSzablon =
    QStringLiteral("SELECT a.ID_SZABLON_ROZPOZNANIE, a.PERSONEL_ID, a.NAZWA, a.OPIS, a.STAN, a.RDB$DB_KEY\n"
                   "FROM SZABLON_ROZPOZNANIE a\n"
                   "order by a.NAZWA COLLATE PXW_PLK");
// PERSONEL_ID and STAN get the same fixed values in each new template, and the update statement
// leaves both alone.
const QString insertSzablon = QStringLiteral("insert into SZABLON_ROZPOZNANIE\n"
                                             "  (ID_SZABLON_ROZPOZNANIE, NAZWA, OPIS, PERSONEL_ID, STAN)\n"
                                             "values\n"
                                             "  (:ID_SZABLON_ROZPOZNANIE, :NAZWA, :OPIS, 1, 'OK')");
// The row is found by the OLD_ value, the key as it was read, because the key itself is among the
// columns being set.
const QString updateSzablon = QStringLiteral("update SZABLON_ROZPOZNANIE\n"
                                             "set\n"
                                             "  ID_SZABLON_ROZPOZNANIE = :ID_SZABLON_ROZPOZNANIE,\n"
                                             "  NAZWA = :NAZWA,\n"
                                             "  OPIS = :OPIS\n"
                                             "where\n"
                                             "  ID_SZABLON_ROZPOZNANIE = :OLD_ID_SZABLON_ROZPOZNANIE");
const QString deleteSzablon = QStringLiteral("delete from SZABLON_ROZPOZNANIE\n"
                                             "where\n"
                                             "  ID_SZABLON_ROZPOZNANIE = :OLD_ID_SZABLON_ROZPOZNANIE");

const QString pole_klucza = QStringLiteral("ID_SZABLON_ROZPOZNANIE");

// Edit and Insert both mean a row not yet posted. Loading, saving and closing use this one test,
// so they agree on what counts as unsaved.
bool edytowany(const db::DataSet &zbior)
{
    return zbior.state() == db::DataSet::State::Edit || zbior.state() == db::DataSet::State::Insert;
}

} // namespace

TF_opis_szablon::TF_opis_szablon(QWidget *parent)
    : QDialog(parent), tran_szablon(core::Baza->IB_Baza), p_szablon(tran_szablon, this)
{
    setObjectName(QStringLiteral("F_opis_szablon"));
    setWindowTitle(QStringLiteral("Definicja szablonów"));
    setModal(true);
    p_szablon.setObjectName(QStringLiteral("p_szablon"));
    p_szablon.setSelectSql(selectSzablon);
    p_szablon.setInsertSql(insertSzablon);
    p_szablon.setModifySql(updateSzablon);
    p_szablon.setDeleteSql(deleteSzablon);
    // The key is drawn with the new row, so that the saved template can be found again after the commit.
    p_szablon.setGeneratorField(pole_klucza, QStringLiteral("GEN_SZABLON_ROZPOZNANIE"),
                                db::DataSet::GeneratorApply::OnNewRecord);
    // The frame is not bound to the dataset, so its text enters OPIS here, at the last moment
    // before each post. A frame without a line stores NULL and not an empty document.
    p_szablon.setBeforePost([this](db::DataSet &zbior) {
        const QByteArray rtf = ramka_opis->zapisz_rtf();
        zbior.setValue(QStringLiteral("OPIS"), rtf.isEmpty() ? QVariant() : QVariant(rtf));
    });
    p_szablon.setAfterScroll([this](db::DataSet &) { pokaz_szablon(); });
    // The window has to be built before the query opens: the after-scroll hook loads into
    // ramka_opis, which is null until then.
    zbuduj_okno();
    if (core::otworz_zapytanie(p_szablon))
        pokaz_szablon();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_opis_szablon::~TF_opis_szablon()
{
    core::zatwierdz_przy_zamknieciu({{"tran_szablon", &tran_szablon}});
}

void TF_opis_szablon::zbuduj_okno()
{
    resize(1200, 760);
    auto *lewa = new QVBoxLayout;
    DBNavigator1 = new widgets::DataSetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    using N = widgets::DataSetNavigator;
    DBNavigator1->setVisibleButtons({N::Add, N::Delete, N::Edit, N::Save, N::Cancel});
    DBNavigator1->setConfirmDelete([] { return core::czy_usunac(); });
    DBNavigator1->setDataSet(&p_szablon);
    // Saving goes through the query routines: the frame's text, the required name, the commit.
    QObject::disconnect(DBNavigator1->button(N::Save), &QToolButton::clicked, DBNavigator1, nullptr);
    // The disconnect above cuts only the connections the navigator itself receives, so a click now
    // leads to zapisz_szablon without a second post by the navigator.
    connect(DBNavigator1->button(N::Save), &QToolButton::clicked, this, [this] { zapisz_szablon(); });
    // The frame does not follow the dataset by itself. Add needs it emptied for the new row, while
    // Cancel and Delete need the text of the row that is current afterwards.
    connect(DBNavigator1, &N::pressed, this, [this](N::Button b) {
        if (b == N::Add)
            nowy_szablon();
        else if (b == N::Cancel || b == N::Delete)
            pokaz_szablon();
    });
    lewa->addWidget(DBNavigator1);

    S_szablony = new widgets::DataGrid(this);
    S_szablony->setObjectName(QStringLiteral("S_szablony"));
    // Names are not typed in the grid; E_nazwa is the place to change them.
    S_szablony->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_szablony->setColumns(
        {widgets::GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 260)});
    S_szablony->setDataSet(&p_szablon);
    lewa->addWidget(S_szablony, 1);

    auto *etykieta = new QLabel(QStringLiteral("Nazwa"), this);
    lewa->addWidget(etykieta);
    E_nazwa = new widgets::BoundLineEdit(this);
    E_nazwa->setObjectName(QStringLiteral("E_nazwa"));
    E_nazwa->bind(&p_szablon, QStringLiteral("NAZWA"));
    lewa->addWidget(E_nazwa);

    akcje = new widgets::ActionList(this);
    QAction *zamknij =
        akcje->add(QStringLiteral("A_zamknij"), QStringLiteral("Zamknij"), 9, [this] { this->zamknij(); });
    auto *przycisk = core::przycisk_akcji(akcje, zamknij, this, QSize(140, 40));
    lewa->addWidget(przycisk);

    auto *prawa = new QWidget(this);
    prawa->setObjectName(QStringLiteral("P_ramka"));
    auto *prawaUklad = new QVBoxLayout(prawa);
    prawaUklad->setContentsMargins(0, 0, 0, 0);
    ramka_opis = new TR_opis(prawa);
    ramka_opis->setObjectName(QStringLiteral("ramka_opis"));
    prawaUklad->addWidget(ramka_opis);
    // This connection is what lets typing alone start an edit, so each load into the frame has to
    // raise wczytywanie first.
    connect(ramka_opis->RE_opis, &QTextEdit::textChanged, this, &TF_opis_szablon::tekst_zmieniony);

    auto *uklad = new QHBoxLayout(this);
    auto *lewaPanel = new QWidget(this);
    lewaPanel->setLayout(lewa);
    lewaPanel->setFixedWidth(320);
    uklad->addWidget(lewaPanel);
    uklad->addWidget(prawa, 1);
}

// Puts the current template's text into the frame. With no current row the empty bytes clear it,
// so the text of a deleted last template does not linger.
void TF_opis_szablon::pokaz_szablon()
{
    // A row being edited or added keeps its unsaved text in the frame alone, and a load at this
    // point would wipe it out.
    if (wczytywanie || edytowany(p_szablon))
        return;
    QByteArray tekst;
    if (p_szablon.isOpen() && p_szablon.currentRow() >= 0)
        tekst = p_szablon.field(QStringLiteral("OPIS")).toBytes();
    // Loading changes the text and so fires textChanged; without the flag, merely moving through
    // the list would put the visited templates into edit mode.
    wczytywanie = true;
    QBuffer pamiec(&tekst);
    pamiec.open(QIODevice::ReadOnly);
    ramka_opis->zaladuj_dena(pamiec, width());
    wczytywanie = false;
}

// Prepares the frame and the caret for a row that has already been appended; it does not append
// one itself.
void TF_opis_szablon::nowy_szablon()
{
    wczytywanie = true;
    QByteArray pusty;
    QBuffer pamiec(&pusty);
    pamiec.open(QIODevice::ReadOnly);
    ramka_opis->zaladuj_dena(pamiec, width());
    // The typing format is set after the load, which replaces the whole document, so that the
    // first letter typed comes out in black Arial 10.
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(10);
    format.setForeground(Qt::black);
    ramka_opis->ustaw_format_pisania(format);
    wczytywanie = false;
    E_nazwa->setFocus();
}

void TF_opis_szablon::tekst_zmieniony()
{
    // A change of the text is a change of the template: it must not be dropped when the template is
    // saved without the edit button having been pressed.
    if (wczytywanie || ramka_opis->wgrywanie || !p_szablon.isOpen())
        return;
    // Only a browsed row is switched to edit mode; a row in Edit or Insert is already open for
    // changes. With an empty list there is no row to change, so typing starts nothing.
    if (p_szablon.state() == db::DataSet::State::Browse && p_szablon.currentRow() >= 0)
        p_szablon.edit();
}

// Returns true only when the template was stored. With no row in edit or insert state there is
// nothing to save and the result is false.
bool TF_opis_szablon::zapisz_szablon()
{
    if (!p_szablon.isOpen() || !edytowany(p_szablon))
        return false;
    // The name is trimmed for the test, so one made of spaces is refused like an empty one. The
    // row stays open and the focus moves to the name.
    if (p_szablon.field(QStringLiteral("NAZWA")).toString().trimmed().isEmpty()) {
        core::komunikat(QStringLiteral("Pole NAZWA musi mieć wartość."), QStringLiteral("O"));
        E_nazwa->setFocus();
        return false;
    }
    // The key is read before the save because the refresh needs it to find the template again. A
    // new row has it already, as it is drawn on append.
    const int id = p_szablon.field(pole_klucza).toInt();
    // The post runs the hook that copies the frame into OPIS. If it fails, wczytywanie is raised
    // for the refresh below, and a pokaz_szablon started by the scrolling returns at once.
    const bool zapisany = core::zapisz_rekord_wlasny(p_szablon);
    // After a failure the frame keeps the text that could not be saved; after a save it shows the
    // template as stored.
    wczytywanie = !zapisany;
    (void)core::odswiez_zapytanie(id, p_szablon);
    wczytywanie = false;
    if (zapisany)
        pokaz_szablon();
    DBNavigator1->updateButtons();
    return zapisany;
}

// Appends a row, lets nowy_szablon clear the frame and set the typing format, then loads the given
// text over it. The row stays in insert state until it is saved or cancelled. Nothing happens when
// the templates could not be opened.
void TF_opis_szablon::nowy_z_tekstem(const QByteArray &rtf)
{
    if (!p_szablon.isOpen())
        return;
    p_szablon.append();
    nowy_szablon();
    wczytywanie = true;
    // QBuffer works on a QByteArray it may modify, so the const argument is copied first.
    QByteArray tekst = rtf;
    QBuffer pamiec(&tekst);
    pamiec.open(QIODevice::ReadOnly);
    ramka_opis->zaladuj_dena(pamiec, width());
    wczytywanie = false;
    DBNavigator1->updateButtons();
    E_nazwa->setFocus();
}

void TF_opis_szablon::zamknij()
{
    if (!edytowany(p_szablon)) {
        accept();
        return;
    }
    // Saving closes the window only if the save succeeded, so a missing name leads back to the
    // field. Discarding cancels the row before closing, and going back changes nothing.
    switch (core::pytanie_o_zmiany(QStringLiteral("Szablon nie został zapisany. Zapisać zmiany ?"))) {
    case core::Zmiany::Zapisz:
        if (zapisz_szablon())
            accept();
        break;
    case core::Zmiany::Porzuc:
        p_szablon.cancel();
        accept();
        break;
    case core::Zmiany::Wroc:
        break;
    }
}

void TF_opis_szablon::reject()
{
    // Escape and the close box take the same path as the button. QDialog::reject is not called, so
    // this window ends with accept() whichever way it is closed.
    zamknij();
}

} // namespace kalvora::visits
