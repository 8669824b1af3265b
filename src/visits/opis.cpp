/*
 * Shows one visit's rich-text description for editing, offers the stored templates for insertion
 * and writes the text back to the visit's row. zaladuj_dane comes first: it builds the template
 * menu, opens the row in edit mode and fills the frame, which does not exist before that call. The
 * frame's RTF right after loading is kept in rtf_wczytany, and the comparison with it decides
 * whether closing asks a question, whether OPIS is written and whether a reread may replace the
 * text. The visit row and the template list live in separate transactions, both ended in the
 * destructor.
 */
#include "visits/opis.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_akcji.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/richtext/richtextedit.h"
#include "platform/richtext/rtfreader.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "visits/opis_szablon.h"
#include "visits/ramka_opis.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kalvora::visits
{

namespace
{

const QString selectOpis = QStringLiteral("SELECT a.OPIS,a.ID_WIZYTA\n"
                                          "FROM WIZYTA a\n"
                                          "where a.ID_WIZYTA = :wizyta");
// Only OPIS is set, so a save from here leaves the visit's other columns as they are.
const QString updateOpis = QStringLiteral("update WIZYTA\n"
                                          "set\n"
                                          "OPIS = :OPIS\n"
                                          "where\n"
                                          "ID_WIZYTA = :OLD_ID_WIZYTA");
// The menu takes its order from this query; the Polish collation puts letters such as Ł in their
// alphabetical place instead of after Z.
const QString selectSzablon = QStringLiteral("SELECT a.ID_SZABLON_ROZPOZNANIE, a.NAZWA,a.OPIS\n"
                                             "FROM SZABLON_ROZPOZNANIE a\n"
                                             "order by a.NAZWA COLLATE PXW_PLK");

} // namespace

// Each dataset is built on its transaction, so the transactions must stay declared before the
// datasets in the class. No query runs here; the constructor only prepares SQL, widgets and the
// save rules.
TF_opis::TF_opis(QWidget *parent)
    : QDialog(parent), transakcja_opis(core::Baza->IB_Baza), p_opis(transakcja_opis, this),
      trn_szablon(core::Baza->IB_Baza), p_szablon(trn_szablon, this)
{
    setObjectName(QStringLiteral("F_opis"));
    setModal(true);
    resize(1000, 700);
    p_opis.setObjectName(QStringLiteral("p_opis"));
    p_opis.setSelectSql(selectOpis);
    p_opis.setModifySql(updateOpis);
    p_szablon.setObjectName(QStringLiteral("p_szablon"));
    p_szablon.setSelectSql(selectSzablon);

    auto *uklad = new QVBoxLayout(this);
    auto *naglowek = core::utworz_naglowek(
        this, QStringLiteral("Wywiad, bad. przedmiotowe, bad. dodatkowe, uwagi, etc."), 12);
    naglowek->setObjectName(QStringLiteral("P_naglowek"));
    naglowek->setAlignment(Qt::AlignCenter);
    uklad->addWidget(naglowek);
    // The panel starts empty and receives the frame in zaladuj_dane. Its resize events reach
    // eventFilter from now on, which ignores them until the frame exists.
    P_klient = new QWidget(this);
    P_klient->setObjectName(QStringLiteral("P_klient"));
    new QVBoxLayout(P_klient);
    P_klient->layout()->setContentsMargins(0, 0, 0, 0);
    P_klient->installEventFilter(this);
    uklad->addWidget(P_klient, 1);

    akcje = new widgets::ActionList(this);
    QAction *zamknij =
        akcje->add(QStringLiteral("A_zamknij"), QStringLiteral("Zamknij"), 9, [this] { A_zamknij(); });
    auto *przycisk = core::przycisk_akcji(akcje, zamknij, this, QSize(140, 40));
    auto *dol = new QHBoxLayout;
    dol->addStretch(1);
    dol->addWidget(przycisk);
    uklad->addLayout(dol);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    M_definicje = PopupMenu1->addMenu(QStringLiteral("Definicje"));
    M_definicje->setObjectName(QStringLiteral("Definicje"));
    PopupMenu1->addSeparator();
    M_szablon = PopupMenu1->addAction(QStringLiteral("SZABLON"));
    M_szablon->setObjectName(QStringLiteral("SZABLON2"));
    connect(M_szablon, &QAction::triggered, this, [this] { SZABLON2Click(); });
    // The dialog owns this action, not the menu: M_definicje->clear() deletes the actions the menu
    // owns, and this one has to survive each rebuild to be added again.
    M_zapisz_jako_szablon = new QAction(QStringLiteral("Zapisz jako szablon"), this);
    M_zapisz_jako_szablon->setObjectName(QStringLiteral("M_zapisz_jako_szablon"));
    connect(M_zapisz_jako_szablon, &QAction::triggered, this, [this] { zapisz_jako_szablon(); });

    core::ZapisWiersza::Ustawienia ustawienia;
    ustawienia.klucz = QStringLiteral("ID_WIZYTA");
    // The key passed in is ignored because otworz_opis reads idWizyty. Going through otworz_opis
    // also puts the reread row back into edit mode.
    ustawienia.otworz = [this](int) { return otworz_opis(); };
    ustawienia.podpisy = {{QStringLiteral("OPIS"), QStringLiteral("Opis wizyty")}};
    ustawienia.tekst = [](const QString &, const QVariant &wartosc) {
        // The other desk's description in plain words, as much as a notice can hold.
        constexpr int najwiecej = 400;
        // simplified() turns line breaks and runs of spaces into single spaces, so a description
        // made of blank lines alone counts as empty.
        QString tekst = richtext::plainTextOf(wartosc.toByteArray()).simplified();
        if (tekst.isEmpty())
            return QStringLiteral("(pusty)");
        // A text of exactly 400 characters is shown whole; one of 1000 gives its first 400 and
        // three dots.
        if (tekst.size() > najwiecej)
            tekst = tekst.left(najwiecej) + QStringLiteral("...");
        return QStringLiteral("\n\"") + tekst + QLatin1Char('"');
    };
    ustawienia.po_odczycie = [this] {
        // A text the user left alone shows the other desk's description; a changed one stays on top.
        if (!ramka_opis || zmieniony())
            return;
        QByteArray opis = p_opis.field(QStringLiteral("OPIS")).toBytes();
        QBuffer pamiec(&opis);
        pamiec.open(QIODevice::ReadOnly);
        ramka_opis->zaladuj_dena(pamiec, width());
        // The snapshot is taken again so that the text just brought in counts as unchanged;
        // otherwise closing would ask about an edit the user never made.
        rtf_wczytany = ramka_opis->zapisz_rtf();
    };
    zapis = std::make_unique<core::ZapisWiersza>(p_opis, std::move(ustawienia));
}

TF_opis::~TF_opis()
{
    // A description not saved is not written: its pending edit goes with the commit.
    core::zatwierdz_przy_zamknieciu({{"transakcja_opis", &transakcja_opis}, {"trn_szablon", &trn_szablon}});
}

// Clears and refills the submenu from a fresh read. p_szablon stays open afterwards because
// Klik_szablon takes the template's text from it.
void TF_opis::zbuduj_menu_szablonow()
{
    M_definicje->clear();
    if (!core::otworz_zapytanie(p_szablon))
        return;
    for (bool jest = p_szablon.first(); jest; jest = p_szablon.next()) {
        const int id = p_szablon.field(QStringLiteral("ID_SZABLON_ROZPOZNANIE")).toInt();
        QAction *pozycja = M_definicje->addAction(p_szablon.field(QStringLiteral("NAZWA")).toString());
        pozycja->setData(id);
        // The id is captured by value, since the dataset has moved on to another row by the time
        // the entry is clicked.
        connect(pozycja, &QAction::triggered, this, [this, id] { Klik_szablon(id); });
    }
    // The submenu always holds an entry, so that it opens even before the first template exists.
    if (M_definicje->isEmpty()) {
        QAction *brak = M_definicje->addAction(QStringLiteral("(brak szablonów)"));
        brak->setEnabled(false);
    }
    M_definicje->addSeparator();
    M_definicje->addAction(M_zapisz_jako_szablon);
}

// Succeeds only when the query opened and the visit has a row, and then leaves that row in edit
// mode. Loading, the reread during a save and the retry in A_zamknij all depend on that state.
bool TF_opis::otworz_opis()
{
    if (!core::otworz_z_parametrem(idWizyty, p_opis))
        return false;
    if (p_opis.isEmpty())
        return false;
    p_opis.edit();
    return true;
}

bool TF_opis::zaladuj_dane(int ID)
{
    idWizyty = ID;
    zbuduj_menu_szablonow();
    const bool otwarty = otworz_opis();
    QByteArray opis;
    if (otwarty) {
        setWindowTitle(QString::number(ID));
        opis = p_opis.field(QStringLiteral("OPIS")).toBytes();
    }
    // Called only after a successful read, while the row still holds exactly the values that were
    // read.
    if (otwarty)
        zapis->zapamietaj();
    if (!ramka_opis) {
        ramka_opis = new TR_opis(P_klient);
        ramka_opis->setObjectName(QStringLiteral("ramka_opis"));
        P_klient->layout()->addWidget(ramka_opis);
        QBuffer pamiec(&opis);
        pamiec.open(QIODevice::ReadOnly);
        ramka_opis->zaladuj_dena(pamiec, width());
        ramka_opis->RE_opis->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ramka_opis->RE_opis, &QWidget::customContextMenuRequested, this, &TF_opis::pokaz_menu);
        // The panel may have got its size before the frame existed, when eventFilter skipped it,
        // so the first centring is done by hand.
        ramka_opis->ustaw_wielkosc(P_klient->width());
        ramka_opis->RE_opis->setFocus();
        // The snapshot comes from the frame and not from the stored bytes: the same text can be
        // written as different RTF, and an untouched description would then look changed.
        rtf_wczytany = ramka_opis->zapisz_rtf();
    }
    return otwarty;
}

bool TF_opis::eventFilter(QObject *watched, QEvent *event)
{
    // The width is taken from the event, and the event still goes on to the base class, so the
    // panel's own layout work is not blocked.
    if (watched == P_klient && event->type() == QEvent::Resize && ramka_opis)
        ramka_opis->ustaw_wielkosc(static_cast<QResizeEvent *>(event)->size().width());
    return QDialog::eventFilter(watched, event);
}

void TF_opis::pokaz_menu(const QPoint &gdzie)
{
    // For a scrolling editor the requested position is relative to its viewport, so the viewport
    // and not the editor does the mapping.
    PopupMenu1->popup(ramka_opis->RE_opis->viewport()->mapToGlobal(gdzie));
}

void TF_opis::Klik_szablon(int idSzablonu)
{
    // A template that is no longer in the open list is skipped without touching the text.
    if (!ramka_opis || !p_szablon.isOpen() ||
        !p_szablon.locate(QStringLiteral("ID_SZABLON_ROZPOZNANIE"), idSzablonu))
        return;
    const QByteArray szablon = p_szablon.field(QStringLiteral("OPIS")).toBytes();
    auto *edytor = ramka_opis->RE_opis;
    // Painting is held back so that the insertion appears in one step; updates must be switched on
    // again or the editor stays frozen.
    edytor->setUpdatesEnabled(false);
    ramka_opis->wstaw_rtf(szablon);
    edytor->setUpdatesEnabled(true);
    edytor->setFocus();
}

void TF_opis::SZABLON2Click()
{
    {
        // The inner block destroys the template editor before the menu is rebuilt. Its destructor
        // commits, so deletions made there are already settled when the list is read again.
        TF_opis_szablon okno(this);
        okno.exec();
    }
    zbuduj_menu_szablonow();
}

void TF_opis::zapisz_jako_szablon()
{
    if (!ramka_opis)
        return;
    {
        TF_opis_szablon okno(this);
        // The new template is prepared before exec(), which returns only once the editor is
        // closed. The text comes from the frame, unsaved changes included, and the visit's row is
        // not touched.
        okno.nowy_z_tekstem(ramka_opis->zapisz_rtf());
        okno.exec();
    }
    zbuduj_menu_szablonow();
}

bool TF_opis::zmieniony() const
{
    // False while there is no frame. An edit taken back until the RTF is the same again also
    // counts as unchanged.
    return ramka_opis && ramka_opis->zapisz_rtf() != rtf_wczytany;
}

void TF_opis::reject()
{
    // Discarding calls QDialog::reject by its full name, because a plain reject() would come back
    // here and ask again. Saving goes through A_zamknij, which may still keep the window open.
    core::zamknij_po_pytaniu(
        zmieniony(), QStringLiteral("Opis wizyty został zmieniony. Zapisać zmiany ?"),
        [this] { A_zamknij(); }, [this] { QDialog::reject(); });
}

void TF_opis::A_zamknij()
{
    if (!ramka_opis)
        return;
    // After a failed read the row is not in edit mode: it is read again and the frame's text written
    // over it.
    if (!p_opis.isOpen() || p_opis.state() != db::DataSet::State::Edit) {
        if (!otworz_opis())
            return;
    }
    // A text left as loaded keeps the stored document byte for byte (and another desk's newer one).
    if (zmieniony()) {
        const QByteArray rtf = ramka_opis->zapisz_rtf();
        // An editor without a line stores no document at all, so the visit shows no description.
        p_opis.setValue(QStringLiteral("OPIS"), rtf.isEmpty() ? QVariant() : QVariant(rtf));
    }
    // The save runs even when OPIS was not set above, and the dialog closes only when it reports
    // success.
    if (zapis->zapisz())
        accept();
}

} // namespace kalvora::visits
