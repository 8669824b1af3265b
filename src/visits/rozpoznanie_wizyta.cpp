/*
 * Builds and runs a modal window with two lists: the diagnoses of one visit above, the searchable
 * dictionary below. zaladuj_dane must come first, as it sets the visit key that the later
 * reopenings and inserts use. Typed characters, header clicks and the column box change the search
 * text, sort order or column, and zapytanie_slownika turns these into the SQL with which the
 * dictionary is opened again. Actions write, then reopen the affected list, so the rows on screen
 * come from the database and not from local edits. Visit changes run in tr_roz, which done commits
 * on closing; dictionary removals have a transaction of their own, and adding or editing an entry
 * is left to a separate dialog.
 */
#include "visits/rozpoznanie_wizyta.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_akcji.h"
#include "core/szukanie.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "visits/import_icd10.h"
#include "visits/rozpoznanie_edycja.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QSplitter>
#include <QVBoxLayout>

namespace kalvora::visits
{

namespace
{

// Must name the first column of kolumnyRozpoznan, because zaladuj_dane puts the sort mark on
// column 0 when it restores this order.
const QString domyslneSortowanie = QStringLiteral("KOD");

// The order by LP makes neighbouring rows neighbouring positions, and przesun relies on that when
// it exchanges a row with the one beside it.
const QString selectRozpoznanie =
    QStringLiteral("select WR.ID_WIZYTA_ROZPOZNANIE,WR.ROZPOZNANIE_ID,WR.WIZYTA_ID,WR.KOD,WR.OPIS,WR.LP\n"
                   "FROM WIZYTA_ROZPOZNANIE WR\n"
                   "WHERE WR.STAN = 'OK' and WR.WIZYTA_ID = :WIZYTA\n"
                   "order by WR.LP");
// The database gives the rest of the row: the entry's code and description, the next position, 'OK'.
const QString insertRozpoznanie = QStringLiteral("insert into WIZYTA_ROZPOZNANIE\n"
                                                 "  (ID_WIZYTA_ROZPOZNANIE, ROZPOZNANIE_ID, WIZYTA_ID)\n"
                                                 "values\n"
                                                 "  (:ID_WIZYTA_ROZPOZNANIE, :ROZPOZNANIE_ID, :WIZYTA_ID)");
// LP is the one column written, so an edit of another field in p_rozpoznanie would not reach the
// table.
const QString modifyRozpoznanie = QStringLiteral(
    "UPDATE WIZYTA_ROZPOZNANIE SET LP = :LP WHERE ID_WIZYTA_ROZPOZNANIE = :OLD_ID_WIZYTA_ROZPOZNANIE");
// Removing a diagnosis from the visit deletes its row, whereas removing a dictionary entry, below,
// just changes its STAN.
const QString deleteRozpoznanie = QStringLiteral("delete from WIZYTA_ROZPOZNANIE\n"
                                                 "where\n"
                                                 "  ID_WIZYTA_ROZPOZNANIE = :OLD_ID_WIZYTA_ROZPOZNANIE");
// The entry is marked and its row stays in ROZPOZNANIE, so its ID_ROZPOZNANIE still exists for
// visit rows that hold it in ROZPOZNANIE_ID.
const QString usunZeSlownika = QStringLiteral("update ROZPOZNANIE\n"
                                              "set\n"
                                              "  STAN = 'USUN'\n"
                                              "where\n"
                                              "  ID_ROZPOZNANIE = :OLD_ID_ROZPOZNANIE");

// Shared by both grids. The field names matter beyond display: the dictionary's column box lists
// them, and a header click puts them into the sort order.
QList<widgets::GridColumn> kolumnyRozpoznan()
{
    return {widgets::GridColumn::text(QStringLiteral("KOD"), QStringLiteral("Kod"), 90),
            widgets::GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 700)};
}

} // namespace

// core::Baza must already be set, since the three transactions are built on its connection in the
// initialiser list. Each dataset is constructed after the transaction it uses, and the member
// order in the class has to keep it so.
TF_rozpoznanie_wizyta::TF_rozpoznanie_wizyta(QWidget *parent)
    : QDialog(parent), tr_roz(core::Baza->IB_Baza), p_rozpoznanie(tr_roz, this),
      tr_baza_rozp(core::Baza->IB_Baza), tr_sl_rozp(core::Baza->IB_Baza), p_sl_rozpoznanie(tr_sl_rozp, this)
{
    core::ustaw_odczyt_listy(tr_sl_rozp);
    setObjectName(QStringLiteral("F_rozpoznanie_wizyta"));
    setWindowTitle(QStringLiteral("Rozpoznanie"));
    setModal(true);
    sortowanie = domyslneSortowanie;
    // The SQL is in place before zbuduj_okno attaches the datasets to the grids.
    przygotuj_zapytania();
    zbuduj_okno();
    // Grid settings can be loaded once zbuduj_okno has created the grids and their columns; done
    // saves them again.
    core::wczytaj_siatke(S_04);
    core::wczytaj_siatke(S_05);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// This body runs before the members are destroyed, so the transactions and datasets still exist
// here. It also covers a window that is destroyed without having passed through done.
TF_rozpoznanie_wizyta::~TF_rozpoznanie_wizyta()
{
    core::zatwierdz_przy_zamknieciu(
        {{"tr_roz", &tr_roz}, {"tr_baza_rozp", &tr_baza_rozp}, {"tr_sl_rozp", &tr_sl_rozp}});
}

void TF_rozpoznanie_wizyta::przygotuj_zapytania()
{
    p_rozpoznanie.setObjectName(QStringLiteral("p_rozpoznanie"));
    p_rozpoznanie.setSelectSql(selectRozpoznanie);
    p_rozpoznanie.setInsertSql(insertRozpoznanie);
    p_rozpoznanie.setModifySql(modifyRozpoznanie);
    p_rozpoznanie.setDeleteSql(deleteRozpoznanie);
    // Drawn as the row is appended, so that the list can go to the new diagnosis once it is saved.
    p_rozpoznanie.setGeneratorField(QStringLiteral("ID_WIZYTA_ROZPOZNANIE"),
                                    QStringLiteral("GEN_WIZYTA_ROZPOZNANIE"),
                                    db::DataSet::GeneratorApply::OnNewRecord);
    p_sl_rozpoznanie.setObjectName(QStringLiteral("p_sl_rozpoznanie"));
}

widgets::SmoothButton *TF_rozpoznanie_wizyta::przycisk(QWidget *rodzic, QAction *akcja)
{
    return core::przycisk_akcji(akcje, akcja, rodzic, QSize(120, 40));
}

// akcje has to exist before the two halves are built, because their buttons are made from actions
// added to it. The group boxes in turn have to exist before they go into the splitter.
void TF_rozpoznanie_wizyta::zbuduj_okno()
{
    resize(1000, 700);
    akcje = new widgets::ActionList(this);
    auto *layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    zbuduj_gore();
    zbuduj_slownik();
    Splitter1->addWidget(GB_wizyta);
    Splitter1->addWidget(GB_baza);
    // On resizing, the dictionary takes two parts of the extra height for each one the visit's
    // list takes.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    layout->addWidget(Splitter1);

    auto *koniec = new QHBoxLayout;
    koniec->addStretch();
    koniec->addWidget(przycisk(
        this, akcje->add(QStringLiteral("A_koniec"), QStringLiteral("Zamknij"), 9, [this] { A_koniec(); })));
    layout->addLayout(koniec);
}

void TF_rozpoznanie_wizyta::zbuduj_gore()
{
    GB_wizyta = new QGroupBox(QStringLiteral(" Wybrane rozpoznania "), this);
    GB_wizyta->setObjectName(QStringLiteral("GB_wizyta"));
    GB_wizyta->setMinimumHeight(najmniejsza_gora);
    auto *uklad = new QHBoxLayout(GB_wizyta);
    S_04 = new widgets::DataGrid(GB_wizyta);
    S_04->setObjectName(QStringLiteral("S_04"));
    S_04->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_04->setColumns(kolumnyRozpoznan());
    S_04->setDataSet(&p_rozpoznanie);
    uklad->addWidget(S_04, 1);

    struct Akcja {
        const char *nazwa, *napis, *podpowiedz;
        int klawisz;
        void (TF_rozpoznanie_wizyta::*wykonaj)();
    };
    // The fourth value is the number of the function key, as 6 for F6. The captions hold Polish
    // letters and are therefore decoded as UTF-8 below, while the object names are plain ASCII.
    const Akcja lista[] = {
        {"A_gora", "Góra", "Przenieś wyżej", 0, &TF_rozpoznanie_wizyta::A_gora},
        {"A_dol", "Dół", "Przenieś niżej", 0, &TF_rozpoznanie_wizyta::A_dol},
        {"A_usun_z_wizyty", "Usuń z wizyty", "Usuń Rozpoznanie z wizyty", 6,
         &TF_rozpoznanie_wizyta::A_usun_z_wizyty},
    };
    auto *przyciski = new QVBoxLayout;
    for (const Akcja &a : lista) {
        // The member pointer is copied into the lambda because the table is local and is gone when
        // the button is pressed.
        const auto wykonaj = a.wykonaj;
        QAction *akcja = akcje->add(QString::fromLatin1(a.nazwa), QString::fromUtf8(a.napis), a.klawisz,
                                    [this, wykonaj] { (this->*wykonaj)(); });
        akcja->setToolTip(QString::fromUtf8(a.podpowiedz));
        przyciski->addWidget(przycisk(GB_wizyta, akcja));
    }
    przyciski->addStretch();
    uklad->addLayout(przyciski);
}

void TF_rozpoznanie_wizyta::zbuduj_slownik()
{
    GB_baza = new QGroupBox(QStringLiteral(" Baza rozpoznań "), this);
    GB_baza->setObjectName(QStringLiteral("GB_baza"));
    GB_baza->setMinimumHeight(najmniejszy_slownik);
    auto *uklad = new QVBoxLayout(GB_baza);

    auto *pasek = new QHBoxLayout;
    Label1 = core::utworz_naglowek(GB_baza, QString(), 18);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Label1 shows what the user types; plain text keeps a typed "<b>" from being taken as markup,
    // and tekst_szukania returns the same characters.
    Label1->setTextFormat(Qt::PlainText);
    ComboBox1 = new QComboBox(GB_baza);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // activated is emitted for a choice by the user, not for setCurrentIndex, so filling the box
    // or pokaz_wpis does not move the focus. The new column takes effect at the next rebuild of
    // the query.
    connect(ComboBox1, &QComboBox::activated, this, [this] { S_05->setFocus(); });
    pasek->addWidget(Label1, 1);
    pasek->addWidget(ComboBox1);
    uklad->addLayout(pasek);

    S_05 = new widgets::DataGrid(GB_baza);
    S_05->setObjectName(QStringLiteral("S_05"));
    S_05->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_05->setColumns(kolumnyRozpoznan());
    S_05->setDataSet(&p_sl_rozpoznanie);
    // Typing in the list itself is the search; there is no input field, which is why the window
    // keeps returning the focus to this grid.
    S_05->setTypingHandler([this](QChar znak) { return klawisz_szukania(znak); });
    connect(S_05, &widgets::DataGrid::headerClicked, this, &TF_rozpoznanie_wizyta::naglowek_klik);
    connect(S_05, &widgets::DataGrid::rowDoubleClicked, this, [this] { A_dopisz(); });
    uklad->addWidget(S_05, 1);

    struct Akcja {
        const char *nazwa, *napis, *podpowiedz;
        int klawisz;
        void (TF_rozpoznanie_wizyta::*wykonaj)();
    };
    // The dictionary's "Usuń" is labelled F4 and the key does it too: it always asks first.
    const Akcja lista[] = {
        {"A_dopisz", "Dodaj do wizyty", "Przypisz rozpoznanie do wizyty", 5,
         &TF_rozpoznanie_wizyta::A_dopisz},
        {"A_dodaj_icd", "Dodaj", "Definicja nowego rozpoznania", 2, &TF_rozpoznanie_wizyta::A_dodaj_icd},
        {"A_edycja_icd", "Edycja", "Edycja definicji rozpoznania", 3, &TF_rozpoznanie_wizyta::A_edycja_icd},
        {"A_usun_z_bazy", "Usuń", "", 4, &TF_rozpoznanie_wizyta::A_usun_z_bazy},
        {"A_import", "Import ICD-10", "Wczytanie wydania ICD-10 (ClaML albo lista kodów i opisów)", 0,
         &TF_rozpoznanie_wizyta::A_import},
        {"A_odswiez", "Odśwież", "", 1, &TF_rozpoznanie_wizyta::A_odswiez},
    };
    auto *przyciski = new QHBoxLayout;
    for (const Akcja &a : lista) {
        const auto wykonaj = a.wykonaj;
        QAction *akcja = akcje->add(QString::fromLatin1(a.nazwa), QString::fromUtf8(a.napis), a.klawisz,
                                    [this, wykonaj] { (this->*wykonaj)(); });
        akcja->setToolTip(QString::fromUtf8(a.podpowiedz));
        przyciski->addWidget(przycisk(GB_baza, akcja));
    }
    przyciski->addStretch();
    uklad->addLayout(przyciski);
}

QString TF_rozpoznanie_wizyta::tekst_szukania() const
{
    return Label1->text();
}

// The search column stays empty when nothing is typed or when the chosen column is not visible in
// the grid. With "J0" typed and KOD chosen, szukane becomes "KOD"; the text "J0" is not put into
// the SQL here but is handed over separately by przebuduj_zapytanie.
QString TF_rozpoznanie_wizyta::zapytanie_slownika() const
{
    QString szukane;
    if (!tekst_szukania().isEmpty()) {
        for (int c = 0; c < S_05->columnCount(); ++c) {
            const QString pole = S_05->columnField(c);
            if (S_05->isColumnVisible(c) && pole == ComboBox1->currentText()) {
                szukane = pole;
                break;
            }
        }
    }
    return core::zapytanie_szukania(QStringLiteral("SELECT * FROM V_ROZPOZNANIE \n"), szukane,
                                    core::porzadek_polski(sortowanie, {QStringLiteral("OPIS")}));
}

// Sets the query and its search text together and leaves the opening to the caller, since some
// callers just open the list while others refresh it with the key of an entry.
void TF_rozpoznanie_wizyta::przebuduj_zapytanie()
{
    core::przestaw_liste(p_sl_rozpoznanie, zapytanie_slownika(), tekst_szukania());
}

bool TF_rozpoznanie_wizyta::otworz_slownik()
{
    przebuduj_zapytanie();
    return core::otworz_zapytanie(p_sl_rozpoznanie);
}

// Clearing the label before otworz_slownik makes the dictionary open unfiltered, whatever was
// searched for the previous visit.
bool TF_rozpoznanie_wizyta::zaladuj_dane(int wizyta_id)
{
    sortowanie = domyslneSortowanie;
    ID_WIZYTA = wizyta_id;
    Label1->clear();
    // Both results are stored before they are tested, so a failure of the visit's list does not
    // keep the dictionary from being opened.
    const bool wizyta = core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie);
    const bool slownik = otworz_slownik();
    S_05->setSortMark(0, Qt::AscendingOrder);
    if (!wizyta || !slownik)
        return false;
    // The box is filled with field names, not headings, because zapytanie_slownika compares its
    // text with columnField.
    ComboBox1->clear();
    for (int c = 0; c < S_05->columnCount(); ++c)
        if (S_05->isColumnVisible(c))
            ComboBox1->addItem(S_05->columnField(c));
    ComboBox1->setCurrentIndex(0);
    return true;
}

// Gives 0 when the dictionary is closed or has no current row, so callers can ask for the key
// without checking first, as A_odswiez does.
int TF_rozpoznanie_wizyta::biezacy_wpis() const
{
    if (!p_sl_rozpoznanie.isOpen() || p_sl_rozpoznanie.currentRow() < 0)
        return 0;
    return p_sl_rozpoznanie.field(QStringLiteral("ID_ROZPOZNANIE")).toInt();
}

// Called from the grid's key handling, so a database error is caught and logged here and does not
// escape into Qt's event loop.
void TF_rozpoznanie_wizyta::szukaj_ponownie()
{
    przebuduj_zapytanie();
    try {
        p_sl_rozpoznanie.open();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_sl_rozpoznanie.objectName(), e.message(), &tr_sl_rozp);
    }
}

// Returns true when the key has been dealt with and false to leave it to the grid. Enter, Escape
// and Backspace are tested before isPrint because they are not printable and would otherwise be
// passed on. With "J0" shown, typing 6 gives "J06" and a new query.
bool TF_rozpoznanie_wizyta::klawisz_szukania(QChar znak)
{
    if (znak == QChar(13)) {
        // A_dopisz clears the search text once it has tried to save, so the query run below then
        // shows the whole dictionary again, ready for the next diagnosis.
        A_dopisz();
    } else if (znak == QChar(27)) {
        // Leaving by Escape still goes through done, which commits the visit's changes; it does
        // not undo them.
        reject();
        return true;
    } else if (znak == QChar(8)) {
        // Backspace drops the whole search text, not its last character.
        Label1->clear();
    } else if (!znak.isPrint()) {
        return false;
    } else if (tekst_szukania().size() < core::najdluzsze_szukanie) {
        Label1->setText(tekst_szukania() + znak);
    } else {
        // At the length limit the key is swallowed without a new query, since the text has not
        // changed.
        return true;
    }
    szukaj_ponownie();
    return true;
}

void TF_rozpoznanie_wizyta::naglowek_klik(int kolumna)
{
    const QString pole = S_05->columnField(kolumna);
    // Tested before the direction is flipped, so a click on a column without a field changes
    // nothing.
    if (pole.isEmpty())
        return;
    // One flag serves both columns, so the direction alternates from click to click even across
    // columns. Starting from false, a click on OPIS gives "OPIS desc", and a following click on
    // KOD gives plain "KOD".
    malejaco = !malejaco;
    sortowanie = pole + (malejaco ? QStringLiteral(" desc") : QString());
    otworz_slownik();
    S_05->setSortMark(kolumna, malejaco ? Qt::DescendingOrder : Qt::AscendingOrder);
    setWindowTitle(sortowanie);
}

// Clears the text alone; the dictionary keeps its rows until the query is next rebuilt.
void TF_rozpoznanie_wizyta::po_zapisie_wizyty()
{
    Label1->clear();
}

// Adds the current dictionary entry to the visit. Reached by Enter, by double click and by the
// button, so it checks for itself that there is an entry to add.
void TF_rozpoznanie_wizyta::A_dopisz()
{
    if (!p_sl_rozpoznanie.isOpen() || p_sl_rozpoznanie.isEmpty())
        return;
    // An earlier failed reopening can have left the visit's list closed; it gets another try
    // before the append.
    if (!p_rozpoznanie.isOpen() && !core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie))
        return;
    const int wpis = biezacy_wpis();
    int nowy = 0;
    try {
        p_rozpoznanie.append();
        p_rozpoznanie.setValue(QStringLiteral("ROZPOZNANIE_ID"), wpis);
        p_rozpoznanie.setValue(QStringLiteral("WIZYTA_ID"), ID_WIZYTA);
        // The key was drawn by append, so it can be read before the save. It is kept because the
        // reopening below loses the current row.
        nowy = p_rozpoznanie.field(QStringLiteral("ID_WIZYTA_ROZPOZNANIE")).toInt();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_rozpoznanie.objectName(), e.message(), &tr_roz);
        (void)core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie);
        return;
    }
    const bool zapisany = core::zapisz_rekord_wlasny(p_rozpoznanie);
    po_zapisie_wizyty();
    // The list is reopened whether or not the save succeeded, but the search for the new row makes
    // sense just for a saved one.
    if (core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie) && zapisany)
        p_rozpoznanie.locate(QStringLiteral("ID_WIZYTA_ROZPOZNANIE"), nowy);
}

// kierunek is -1 for up and 1 for down. The positions are written to the database and the list is
// then reopened, which is what puts the rows in their new order.
void TF_rozpoznanie_wizyta::przesun(int kierunek)
{
    if (!p_rozpoznanie.isOpen() || p_rozpoznanie.isEmpty())
        return;
    const int wiersz = p_rozpoznanie.currentRow();
    const int sasiad = wiersz + kierunek;
    // Moving the first row up gives index -1 and stops here; at the other end ensureFetched
    // decides whether there is a row to exchange with.
    if (wiersz < 0 || sasiad < 0 || !p_rozpoznanie.ensureFetched(sasiad))
        return;
    const QString lp = QStringLiteral("LP");
    // Taken before the current row changes, so that the selection can follow the moved diagnosis
    // after the reopening.
    const int id = p_rozpoznanie.field(QStringLiteral("ID_WIZYTA_ROZPOZNANIE")).toInt();
    try {
        // field reads the current row, so this position has to be read before moveTo leaves it.
        const int mojaPozycja = p_rozpoznanie.field(lp).toInt();
        p_rozpoznanie.moveTo(sasiad);
        const int pozycjaSasiada = p_rozpoznanie.field(lp).toInt();
        // The two rows exchange their positions, which keeps the order right also where a removal left
        // a gap; rows that share a position are parted by one.
        const bool rowne = mojaPozycja == pozycjaSasiada;
        p_rozpoznanie.edit();
        // With positions 5 (moved row) and 3 (neighbour) and kierunek -1, the neighbour gets 5 and
        // the moved row 3. If both hold 3, the neighbour gets 3 + 1 = 4 and the moved row 3 - 1 =
        // 2.
        p_rozpoznanie.setValue(lp, rowne ? pozycjaSasiada - kierunek : mojaPozycja);
        p_rozpoznanie.post();
        // Going back by index works because the dataset has not been reopened yet, so the rows
        // still stand in their old order.
        p_rozpoznanie.moveTo(wiersz);
        p_rozpoznanie.edit();
        p_rozpoznanie.setValue(lp, rowne ? mojaPozycja + kierunek : pozycjaSasiada);
        p_rozpoznanie.post();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_rozpoznanie.objectName(), e.message(), &tr_roz);
    }
    po_zapisie_wizyty();
    if (core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie))
        p_rozpoznanie.locate(QStringLiteral("ID_WIZYTA_ROZPOZNANIE"), id);
}

void TF_rozpoznanie_wizyta::A_gora()
{
    przesun(-1);
}

void TF_rozpoznanie_wizyta::A_dol()
{
    przesun(1);
}

void TF_rozpoznanie_wizyta::A_usun_z_wizyty()
{
    if (!p_rozpoznanie.isOpen() || p_rozpoznanie.isEmpty())
        return;
    try {
        p_rozpoznanie.remove();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_rozpoznanie.objectName(), e.message(), &tr_roz);
        (void)core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie);
        return;
    }
    (void)core::otworz_zapytanie(p_rozpoznanie);
}

// Changes the search state without running it; the callers rebuild the query afterwards.
void TF_rozpoznanie_wizyta::pokaz_wpis(const QString &kod)
{
    // The entry shows by its code, whichever column was searched before.
    Label1->setText(kod);
    const int kolumna = ComboBox1->findText(QStringLiteral("KOD"));
    if (kolumna >= 0)
        ComboBox1->setCurrentIndex(kolumna);
}

// Three outcomes are told apart: Accepted reloads both lists, Abort reopens the dictionary to show
// what is stored, and a cancelled or unopened editor leaves them as they are.
void TF_rozpoznanie_wizyta::A_dodaj_icd()
{
    int wynik = QDialog::Rejected;
    int nowy = 0;
    {
        // The inner block destroys the editor, with its own transaction, before the lists are read
        // again. Its key and code therefore have to be taken inside the block.
        TF_rozpoznanie_edycja okno(this);
        if (okno.zaladuj_dane(0)) {
            wynik = okno.exec();
            nowy = okno.NOWY_ID;
            if (wynik == QDialog::Accepted)
                pokaz_wpis(okno.KOD);
        }
    }
    if (wynik == QDialog::Accepted) {
        setWindowTitle(QString::number(nowy));
        // Each transaction has its own try, so a failed commit of the first does not skip the
        // second. The visit's list is reopened afterwards because it was read in tr_roz.
        for (db::Transaction *t : {&tr_roz, &tr_baza_rozp}) {
            try {
                if (t->isActive())
                    t->commit();
            } catch (const db::DbError &e) {
                core::zapisz_blad(objectName(), e.message(), t);
            }
        }
        (void)core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie);
        przebuduj_zapytanie();
        (void)core::odswiez_zapytanie(nowy, p_sl_rozpoznanie);
    } else if (wynik == TF_rozpoznanie_edycja::Abort) {
        otworz_slownik();
    }
    S_05->setFocus();
}

// Works like A_dodaj_icd but keeps a separate flag for loading, because an entry that could not be
// loaded must refresh the list, while a plain cancel must not.
void TF_rozpoznanie_wizyta::A_edycja_icd()
{
    if (!p_sl_rozpoznanie.isOpen() || p_sl_rozpoznanie.isEmpty())
        return;
    // Read before the editor opens and used again after it, so the refresh returns to the entry
    // that was edited.
    const int id = biezacy_wpis();
    int wynik = QDialog::Rejected;
    bool zaladowany = false;
    {
        TF_rozpoznanie_edycja okno(this);
        zaladowany = okno.zaladuj_dane(id);
        if (zaladowany) {
            wynik = okno.exec();
            if (wynik == QDialog::Accepted)
                pokaz_wpis(okno.KOD);
        }
    }
    if (wynik == QDialog::Accepted) {
        setWindowTitle(QString::number(id));
        przebuduj_zapytanie();
        (void)core::odswiez_zapytanie(id, p_sl_rozpoznanie);
    } else if (wynik == TF_rozpoznanie_edycja::Abort || !zaladowany) {
        // Show what is stored: the save failed, or the entry went meanwhile.
        otworz_slownik();
    }
    S_05->setFocus();
}

void TF_rozpoznanie_wizyta::A_usun_z_bazy()
{
    if (!p_sl_rozpoznanie.isOpen() || p_sl_rozpoznanie.isEmpty())
        return;
    if (!core::czy_usunac())
        return;
    // The change is committed here, so that the list reopened below no longer shows the entry.
    const int id = biezacy_wpis();
    try {
        if (!tr_baza_rozp.isActive())
            tr_baza_rozp.start();
        db::Statement usun(tr_baza_rozp, usunZeSlownika);
        usun.param(QStringLiteral("OLD_ID_ROZPOZNANIE")).setInt(id);
        usun.execute();
        tr_baza_rozp.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_sl_rozpoznanie.objectName(), e.message(), &tr_baza_rozp);
    }
    // Runs after a failure as well, so the list shows what the database holds in either case.
    otworz_slownik();
}

// The import is given the connection and not one of this window's transactions, so its work is
// separate from unsaved visit changes. The dictionary is reopened after success, interruption and
// failure alike.
void TF_rozpoznanie_wizyta::A_import()
{
    core::FileDialogRequest zadanie;
    zadanie.kind = core::FileDialogKind::Open;
    zadanie.parent = this;
    zadanie.caption = QStringLiteral("Import ICD-10");
    zadanie.filter = QStringLiteral("ICD-10 (*.xml *.claml *.txt *.csv *.tsv);;Wszystkie pliki (*)");
    const QString plik = core::chooseFile(zadanie);
    if (plik.isEmpty())
        return;

    // The range 0 to 0 shows a busy bar until the first stage reports how many steps it has.
    QProgressDialog okno(QStringLiteral("Import ICD-10..."), QStringLiteral("Przerwij"), 0, 0, this);
    okno.setObjectName(QStringLiteral("P_import"));
    okno.setWindowTitle(QStringLiteral("Import ICD-10"));
    okno.setWindowModality(Qt::WindowModal);
    okno.setMinimumDuration(0);
    // An import can have several stages, each setting its own range. With automatic closing or
    // resetting, the dialog would end as soon as one stage reached its maximum.
    okno.setAutoClose(false);
    okno.setAutoReset(false);
    PostepImportu postep;
    // The callbacks hold okno by reference, which works because okno outlives the import call. For
    // a modal progress dialog setValue also processes events, and that is how a press of
    // "Przerwij" gets noticed during the import.
    postep.etap = [&okno](const QString &etap, int wszystkie) {
        okno.setLabelText(etap);
        okno.setRange(0, wszystkie);
        okno.setValue(0);
    };
    // Limits the count to the current range: with a maximum of 100, a report of 120 shows as 100.
    postep.krok = [&okno](int zrobione) { okno.setValue(qMin(zrobione, okno.maximum())); };
    postep.przerwac = [&okno] { return okno.wasCanceled(); };
    okno.setValue(0);
    const WynikImportu wynik = importuj_icd10(core::Baza->IB_Baza, plik, postep);
    okno.close();

    // An interruption by the user is shown as information, while a real failure goes to the error
    // log; no transaction is passed, as none of this window's is involved.
    if (wynik.udany)
        core::komunikat(QStringLiteral("Import ICD-10 zakończony.\n") + podsumowanie_importu(wynik),
                        QStringLiteral("I"));
    else if (wynik.przerwany)
        core::komunikat(wynik.blad, QStringLiteral("I"));
    else
        core::zapisz_blad(QStringLiteral("import_icd10"), wynik.blad, nullptr);
    Label1->clear();
    otworz_slownik();
    S_05->setFocus();
}

void TF_rozpoznanie_wizyta::A_odswiez()
{
    (void)core::otworz_z_parametrem(ID_WIZYTA, p_rozpoznanie);
    // The key is taken before the query is rebuilt, while the current row can still be read. The
    // search text and sort order are kept.
    const int wpis = biezacy_wpis();
    przebuduj_zapytanie();
    (void)core::odswiez_zapytanie(wpis, p_sl_rozpoznanie);
}

void TF_rozpoznanie_wizyta::A_koniec()
{
    accept();
}

// accept and reject both end here, so this is the common place for the visit's commit. A commit
// that fails is logged and the window closes all the same.
void TF_rozpoznanie_wizyta::done(int result)
{
    try {
        if (tr_roz.isActive())
            tr_roz.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_rozpoznanie.objectName(), e.message(), &tr_roz);
    }
    core::zapisz_siatke(S_04);
    core::zapisz_siatke(S_05);
    QDialog::done(result);
}

void TF_rozpoznanie_wizyta::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange is sent on losing activation too, hence the second test. When the user
    // comes back from another window, typing goes straight to the dictionary search.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        S_05->setFocus();
}

void TF_rozpoznanie_wizyta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    S_05->setFocus();
}

} // namespace kalvora::visits
