/*
 * Lets the user pick a visit's drugs from the dictionary, order and edit them, and print them or
 * pass them on for an e-prescription. zaladuj_dane opens both lists; typing in the lower grid
 * filters the dictionary, and A_dopisz copies its current row into the visit. Ticks live only in
 * the upper grid's model, so methods that reopen the visit list collect them first with zaznaczone
 * and hand them back. A printout runs in three steps: oznacz_do_druku writes the ticks to DRUK and
 * commits, the form from wydruk() prints, and uruchom_recepta_leki closes the run. Visit rows are
 * written in tran_leki_wizyta, dictionary deletions in tran_leki, and the dictionary is read in
 * tran_sl_leki.
 */
#include "prescriptions/leki_wizyta.h"

#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/naglowek_okna.h"
#include "core/okna.h"
#include "core/przyciski_akcji.h"
#include "core/szukanie.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/report/printing.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "prescriptions/lek_edycja.h"
#include "prescriptions/wizyta_prosta_recepta.h"
#include "reports/dopasowanie.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvora::prescriptions
{

namespace
{

// The computed column wydruk is '1' once the row has a RECEPTA_ID and '0' before that;
// wiersz_wydrukowany relies on exactly these texts. The order by LP is what A_gora and A_dol
// change.
const QString selectLekiWizyta = QStringLiteral(
    "SELECT a.ID_WIZYTA_LEKI, a.ID_WIZYTA, a.ID_LEK, a.NAZWA, a.POSTAC, a.DAWKA, a.ILOSC_OP, a.DAWKOWANIE, "
    "a.REFUNDACJA, a.DATA_MODYFIKACJI, a.OSOBA_ID, a.STAN,a.ILOSC,a.RECEPTA_ID,A.DRUK,\n"
    "case\n"
    "when a.RECEPTA_ID is null then '0'\n"
    "else '1' end as wydruk, a.LP,a.TYP_LEKU\n"
    "FROM WIZYTA_LEKI a\n"
    "where a.ID_WIZYTA = :WIZYTA\n"
    "order by a.LP");

// DRUK is a fixed 0, so a newly added drug never starts out marked for a printout.
const QString insertLekiWizyta = QStringLiteral(
    "INSERT INTO WIZYTA_LEKI (DATA_MODYFIKACJI, DAWKA, DAWKOWANIE, ID_LEK, ID_WIZYTA, ID_WIZYTA_LEKI, "
    "ILOSC_OP, NAZWA, OSOBA_ID, POSTAC, REFUNDACJA, STAN, DRUK, TYP_LEKU) VALUES (:DATA_MODYFIKACJI, :DAWKA, "
    ":DAWKOWANIE, :ID_LEK, :ID_WIZYTA, :ID_WIZYTA_LEKI, :ILOSC_OP, :NAZWA, :OSOBA_ID, :POSTAC, :REFUNDACJA, "
    ":STAN, 0, :TYP_LEKU)");

// A drug on a printed prescription keeps what was printed, whatever reaches the statement.
const QString modifyLekiWizyta =
    QStringLiteral("UPDATE WIZYTA_LEKI SET DATA_MODYFIKACJI = :DATA_MODYFIKACJI,\n"
                   "DAWKOWANIE = CASE WHEN RECEPTA_ID IS NULL THEN :DAWKOWANIE ELSE DAWKOWANIE END,\n"
                   "REFUNDACJA = CASE WHEN RECEPTA_ID IS NULL THEN :REFUNDACJA ELSE REFUNDACJA END,\n"
                   "ILOSC_OP = CASE WHEN RECEPTA_ID IS NULL THEN :ILOSC_OP ELSE ILOSC_OP END,\n"
                   "DRUK = :DRUK, LP = :LP\n"
                   "WHERE ID_WIZYTA_LEKI = :OLD_ID_WIZYTA_LEKI");

// The condition on RECEPTA_ID repeats the check in A_usun_z_wizyty inside the database: if the
// drug got onto a prescription after the list was read, nothing is deleted.
const QString deleteLekiWizyta = QStringLiteral(
    "DELETE FROM WIZYTA_LEKI WHERE ID_WIZYTA_LEKI = :OLD_ID_WIZYTA_LEKI AND RECEPTA_ID IS NULL");

// Removing a drug from the dictionary only changes its STAN. The row itself stays, so the ID_LEK
// kept in visit rows still points at something.
const QString modifySlLeki =
    QStringLiteral("UPDATE LEKI SET DATA_MODYFIKACJI = CURRENT_TIMESTAMP, OSOBA_ID = :OSOBA_ID, STAN = :STAN "
                   "WHERE ID_LEK = :OLD_ID_LEK");

// Closes a printout run; uruchom_recepta_leki fills the parameters and passes the visit's key as
// LEK_ID.
const QString dodajDoRecepty =
    QStringLiteral("EXECUTE PROCEDURE RECEPTA_LEKI(:ZADANIE,:LEK_ID, :RECEPTA_ID)");

// Marks live only while one printout runs; one left behind by a printout whose end failed must not put
// its drug on the next prescription.
const QString wyczyscZnaczniki =
    QStringLiteral("UPDATE WIZYTA_LEKI SET DRUK = 0 WHERE ID_WIZYTA = :WIZYTA AND DRUK <> 0");

const QString selectStanPuli = QStringLiteral(
    "SELECT a.NAZWA,a.ILE FROM V_RECEPTY_PULA a where a.DOMYSLNY = 'T' and a.ZABLOKOWANA = 'N'");

const QString naglowekNienumerowane = QStringLiteral("Recepty NIENUMEROWANE");

// The filter pattern goes as a parameter; the cast gives it room beyond the column's own length.
constexpr int najdluzszyFiltr = 98;

void ustaw_kolor(QLabel *napis, const QColor &kolor)
{
    QPalette paleta = napis->palette();
    paleta.setColor(QPalette::WindowText, kolor);
    napis->setPalette(paleta);
}

// Keeps a grid's name column at least as wide as designed and gives it the room the other columns leave,
// whenever the grid changes its size (names are long: "Chlorowodorek ...").
class MiejsceNaNazwe : public QObject
{
public:
    // The designed width is read from the header here, so the object must be made after the grid
    // has its columns. The grid is its parent and deletes it.
    MiejsceNaNazwe(QTableView *siatka, int kolumna)
        : QObject(siatka), m_siatka(siatka), m_widok(siatka->viewport()), m_kolumna(kolumna),
          m_szerokosc(siatka->horizontalHeader()->sectionSize(kolumna))
    {
        // The viewport's own size: the grid's resize reaches it only after the grid's handlers.
        m_widok->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obiekt, QEvent *zdarzenie) override
    {
        // The viewport is compared as it was when the filter was made: while the grid is being destroyed,
        // its viewport still gets events and the grid can no longer be asked for it.
        if (obiekt == m_widok && (zdarzenie->type() == QEvent::Resize || zdarzenie->type() == QEvent::Show))
            dopasuj();
        // The event is only watched: the base class returns false and the viewport still handles
        // it.
        return QObject::eventFilter(obiekt, zdarzenie);
    }

private:
    // Gives the column what the other visible columns leave, but never less than the designed
    // width. With 660 pixels in the others and 260 designed, a viewport of 1060 gives 400; one of
    // 800 would leave 140, so 260 stays.
    void dopasuj()
    {
        QHeaderView *naglowek = m_siatka->horizontalHeader();
        int pozostale = 0;
        for (int c = 0; c < naglowek->count(); ++c)
            if (c != m_kolumna && !naglowek->isSectionHidden(c))
                pozostale += naglowek->sectionSize(c);
        naglowek->resizeSection(m_kolumna, qMax(m_szerokosc, m_siatka->viewport()->width() - pozostale));
    }

    QTableView *m_siatka;
    QObject *m_widok;
    int m_kolumna;
    int m_szerokosc;
};

void daj_nazwie_miejsce(QTableView *siatka, int kolumna)
{
    new MiejsceNaNazwe(siatka, kolumna);
}

} // namespace

// The order matters: the queries are set up before the window because the grids take the data
// sets, and the grids need their columns before a saved layout can be read into them.
TF_leki_wizyta::TF_leki_wizyta(QWidget *parent)
    : QDialog(parent), tran_leki_wizyta(core::Baza->IB_Baza), p_leki_wizyta(tran_leki_wizyta, this),
      p_dodaj_do_recepty(tran_leki_wizyta, dodajDoRecepty), tran_leki(core::Baza->IB_Baza),
      tran_sl_leki(core::Baza->IB_Baza), p_sl_leki(tran_sl_leki, this)
{
    core::ustaw_odczyt_listy(tran_sl_leki);
    setObjectName(QStringLiteral("F_leki_wizyta"));
    setWindowTitle(QStringLiteral("Leki"));
    setModal(true);
    sortowanie = QStringLiteral("NAZWA");
    przygotuj_zapytania();
    zbuduj_okno();
    // A grid the user has laid out keeps its widths; one never saved keeps the designed widths, its
    // name column taking the room the others leave.
    for (const auto &[siatka, nazwa] : {std::pair<widgets::DataGrid *, int>{S_02, kNazwa}, {S_03, 0}}) {
        if (core::czy_siatka_zapisana(siatka))
            core::wczytaj_siatke(siatka);
        else
            daj_nazwie_miejsce(siatka, nazwa);
    }
    // Done after the layouts are read, so that a saved one cannot bring the column back. The
    // printed state is read by field name and does not need the column shown.
    S_02->setColumnVisible(kWydruk, false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_leki_wizyta::~TF_leki_wizyta()
{
    core::zatwierdz_przy_zamknieciu({{"tran_leki_wizyta", &tran_leki_wizyta},
                                     {"tran_leki", &tran_leki},
                                     {"tran_sl_leki", &tran_sl_leki}});
}

void TF_leki_wizyta::przygotuj_zapytania()
{
    p_leki_wizyta.setObjectName(QStringLiteral("p_leki_wizyta"));
    p_leki_wizyta.setSelectSql(selectLekiWizyta);
    p_leki_wizyta.setInsertSql(insertLekiWizyta);
    p_leki_wizyta.setModifySql(modifyLekiWizyta);
    p_leki_wizyta.setDeleteSql(deleteLekiWizyta);
    p_leki_wizyta.setGeneratorField(QStringLiteral("ID_WIZYTA_LEKI"), QStringLiteral("GEN_WIZYTA_LEKI"));
    // Runs before each post of a visit row. The key is drawn only for a new row without one; the
    // modification date is renewed at every post.
    p_leki_wizyta.setBeforePost([this](db::DataSet &q) {
        if (q.state() == db::DataSet::State::Insert && q.field(QStringLiteral("ID_WIZYTA_LEKI")).isNull())
            q.setValue(QStringLiteral("ID_WIZYTA_LEKI"),
                       int(db::nextGeneratorValue(tran_leki_wizyta, QStringLiteral("GEN_WIZYTA_LEKI"))));
        q.setValue(QStringLiteral("DATA_MODYFIKACJI"), core::currentDateTime());
    });
    // Gets no insert, update or delete statement: dictionary entries are changed through
    // TF_lek_edycja or by the statement in A_usun_z_bazy. Its SELECT comes from otworz_slownik.
    p_sl_leki.setObjectName(QStringLiteral("p_sl_leki"));
}

void TF_leki_wizyta::zbuduj_okno()
{
    resize(1100, 760);
    auto *layout = new QVBoxLayout(this);
    auto *naglowek = new QHBoxLayout;
    auto *leki = core::utworz_naglowek(this, QStringLiteral("Leki"));
    L_naglowek = core::utworz_naglowek(this, QString());
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    L_naglowek->setTextFormat(Qt::PlainText);
    naglowek->addWidget(leki);
    naglowek->addSpacing(40);
    naglowek->addWidget(L_naglowek, 1);
    layout->addLayout(naglowek);

    akcje = new widgets::ActionList(this);
    // Makes one action and its button together. naPrzycisku replaces only the button's caption:
    // A_wydruk keeps the name "Wydruk recepty" while its button shows "Rp.".
    const auto przycisk = [this](QWidget *rodzic, QHBoxLayout *rzad, const char *nazwa, const QString &napis,
                                 int klawisz, void (TF_leki_wizyta::*wykonaj)(), const QString &podpowiedz,
                                 const QString &naPrzycisku = {}) {
        QAction *a =
            akcje->add(QString::fromLatin1(nazwa), napis, klawisz, [this, wykonaj] { (this->*wykonaj)(); });
        a->setToolTip(podpowiedz);
        widgets::SmoothButton *b = core::przycisk_akcji(akcje, a, rodzic, QSize(100, 36));
        if (!naPrzycisku.isEmpty())
            b->setText(naPrzycisku);
        b->setToolTip(podpowiedz);
        rzad->addWidget(b);
        return a;
    };

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setChildrenCollapsible(false);
    auto *wybrane = new QGroupBox(QStringLiteral(" Wybrane leki "), Splitter1);
    auto *wybraneLayout = new QVBoxLayout(wybrane);
    auto *rzadWizyty = new QHBoxLayout;
    przycisk(wybrane, rzadWizyty, "A_gora", QStringLiteral("Góra"), 0, &TF_leki_wizyta::A_gora, {});
    przycisk(wybrane, rzadWizyty, "A_dol", QStringLiteral("Dół"), 0, &TF_leki_wizyta::A_dol, {});
    przycisk(wybrane, rzadWizyty, "A_usun_z_wizyty", QStringLiteral("Usuń z wizyty"), 6,
             &TF_leki_wizyta::A_usun_z_wizyty, {});
    QAction *wydruk = przycisk(wybrane, rzadWizyty, "A_wydruk", QStringLiteral("Wydruk recepty"), 10,
                               &TF_leki_wizyta::A_wydruk, {}, QStringLiteral("Rp."));
    akcje->setEnabledWhen(wydruk, [this] { return wydruk_dozwolony(); });
    // The electronic prescription beside the paper one, for the same ticked drugs.
    QAction *eRecepta = przycisk(wybrane, rzadWizyty, "A_e_recepta", QStringLiteral("e-Recepta"), 12,
                                 &TF_leki_wizyta::A_e_recepta, QStringLiteral("Wystawienie e-recepty"));
    // Without a registered e-prescription window the action is disabled; A_e_recepta checks the
    // same function again before calling it.
    akcje->setEnabledWhen(eRecepta, [this] { return bool(core::okna().eRecepty); });
    przycisk(wybrane, rzadWizyty, "A_dawkowanie", QStringLiteral("Wydruk daw."), 11,
             &TF_leki_wizyta::A_dawkowanie, {}, QStringLiteral("Daw."));
    rzadWizyty->addStretch();
    wybraneLayout->addLayout(rzadWizyty);

    S_02 = new widgets::DataGrid(wybrane);
    S_02->setObjectName(QStringLiteral("S_02"));
    S_02->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // The first argument is empty because no database column stands behind the tick. Ticking
    // changes only the grid's model, and reopening the data set would lose it.
    widgets::GridColumn druk = widgets::GridColumn::checkBox(QString(), QStringLiteral("Druk"));
    // kWydruk, kDruk and kNazwa are positions in this list, so inserting or moving a column means
    // changing them too.
    S_02->setColumns({
        widgets::GridColumn::text(QString(), QString(), 12),
        widgets::GridColumn::text(QStringLiteral("WYDRUK"), QStringLiteral("Wydruk"), 40),
        druk,
        widgets::GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 260),
        widgets::GridColumn::text(QStringLiteral("POSTAC"), QStringLiteral("Postać"), 140),
        widgets::GridColumn::text(QStringLiteral("DAWKA"), QStringLiteral("Dawka"), 100),
        widgets::GridColumn::combo(QStringLiteral("REFUNDACJA"), QStringLiteral("Refundacja"),
                                   poziomy_refundacji()),
        widgets::GridColumn::text(QStringLiteral("ILOSC_OP"), QStringLiteral("Ilość"), 120).editable(),
        widgets::GridColumn::text(QStringLiteral("DAWKOWANIE"), QStringLiteral("Dawkowanie"), 220).editable(),
    });
    S_02->setDataSet(&p_leki_wizyta);
    S_02->setEditAllowedFunction([this](int wiersz, int kolumna) {
        // Ticking is always possible (the printout says why a printed drug cannot go again); the
        // values of a drug already on a prescription cannot change.
        return kolumna == kDruk || !wiersz_wydrukowany(wiersz);
    });
    // Printed wins over ticked: a printed row gets its text colour and no background even when
    // ticked, and only an unprinted ticked row gets the background.
    S_02->setRowColorFunction([this](int wiersz) {
        widgets::RowColors kolory;
        if (wiersz_wydrukowany(wiersz))
            kolory.text = QColor(kolorWydrukowanego);
        else if (S_02->gridModel()->isChecked(wiersz, kDruk))
            kolory.background = QColor(kolorDruku);
        return kolory;
    });
    connect(S_02, &widgets::DataGrid::cellEdited, this, &TF_leki_wizyta::komorka_zmieniona);
    wybraneLayout->addWidget(S_02, 1);

    auto *baza = new QGroupBox(QStringLiteral(" Baza leków "), Splitter1);
    auto *bazaLayout = new QVBoxLayout(baza);
    Panel3 = new QLabel(baza);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setTextFormat(Qt::PlainText);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    QFont filtr = Panel3->font();
    filtr.setPointSize(14);
    filtr.setBold(true);
    Panel3->setFont(filtr);
    Panel3->setMinimumHeight(30);
    bazaLayout->addWidget(Panel3);
    auto *dol = new QHBoxLayout;
    auto *przyciskiSlownika = new QVBoxLayout;
    // przycisk wants a horizontal layout, so each button of the vertical stack gets a row of its
    // own.
    const auto wPionie = [&](const char *nazwa, const QString &napis, int klawisz,
                             void (TF_leki_wizyta::*w)(), const QString &podpowiedz) {
        auto *rzad = new QHBoxLayout;
        przycisk(baza, rzad, nazwa, napis, klawisz, w, podpowiedz);
        przyciskiSlownika->addLayout(rzad);
    };
    wPionie("A_dodaj_icd", QStringLiteral("Dodaj"), 2, &TF_leki_wizyta::A_dodaj_icd,
            QStringLiteral("Definicja nowego leku"));
    wPionie("A_edycja_icd", QStringLiteral("Edycja"), 3, &TF_leki_wizyta::A_edycja_icd,
            QStringLiteral("Edycja zdefiniowanego leku"));
    wPionie("A_usun_z_bazy", QStringLiteral("Usuń"), 4, &TF_leki_wizyta::A_usun_z_bazy, {});
    wPionie("A_dopisz", QStringLiteral("Dodaj do wizyty"), 5, &TF_leki_wizyta::A_dopisz,
            QStringLiteral("Dopisz lek do wizyty"));
    wPionie("A_koniec", QStringLiteral("Zamknij"), 9, &TF_leki_wizyta::A_koniec, {});
    przyciskiSlownika->addStretch();
    dol->addLayout(przyciskiSlownika);

    auto *zakladki = new QTabWidget(baza);
    S_03 = new widgets::DataGrid(zakladki);
    S_03->setObjectName(QStringLiteral("S_03"));
    // No key may start editing here, because typed characters go to klawisz_filtra as the filter.
    S_03->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // NAZWA has to stay first: the constructor passes column 0 as the one that takes the spare
    // room.
    S_03->setColumns({
        widgets::GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 260),
        widgets::GridColumn::text(QStringLiteral("POSTAC"), QStringLiteral("Postać"), 140),
        widgets::GridColumn::text(QStringLiteral("DAWKA"), QStringLiteral("Dawka"), 100),
        widgets::GridColumn::text(QStringLiteral("REFUNDACJA"), QStringLiteral("Refundacja"), 80),
        widgets::GridColumn::text(QStringLiteral("ILOSC_OP"), QStringLiteral("Ilość"), 120),
        widgets::GridColumn::text(QStringLiteral("DAWKOWANIE"), QStringLiteral("Dawkowanie"), 220),
    });
    S_03->setDataSet(&p_sl_leki);
    S_03->setTypingHandler([this](QChar znak) { return klawisz_filtra(znak); });
    connect(S_03, &widgets::DataGrid::headerClicked, this, &TF_leki_wizyta::naglowek_klik);
    connect(S_03, &widgets::DataGrid::rowDoubleClicked, this, [this] { A_dopisz(); });
    zakladki->addTab(S_03, QStringLiteral("Ulubione"));
    dol->addWidget(zakladki, 1);
    bazaLayout->addLayout(dol, 1);

    // The dictionary keeps at least 260 pixels and leaves at least 320 to the rest.
    wybrane->setMinimumHeight(320 - 60);
    baza->setMinimumHeight(260);
    Splitter1->addWidget(wybrane);
    Splitter1->addWidget(baza);
    layout->addWidget(Splitter1, 1);
}

// A database error is logged and answered with false, so the window still works and shows the
// unnumbered heading.
bool TF_leki_wizyta::numerowane()
{
    try {
        return core::czy_recepty_numerowane();
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("czy_recepty_numerowane"), e.message(), nullptr);
        return false;
    }
}

// Starts the window for one visit and must run before it is shown. False means that one of the two
// lists could not be opened; a failure to read the prescription pool does not count.
bool TF_leki_wizyta::zaladuj_dane(int wizyta_id)
{
    sortowanie = QStringLiteral("NAZWA");
    S_02->setColumnVisible(kWydruk, false);
    ID_WIZYTA = wizyta_id;
    if (!core::otworz_z_parametrem(ID_WIZYTA, p_leki_wizyta))
        return false;
    if (!otworz_slownik())
        return false;
    // An empty visit list is left closed. The other methods therefore test isOpen() first, and
    // A_dopisz opens the list again when the first drug is added.
    if (p_leki_wizyta.isEmpty())
        p_leki_wizyta.close();
    if (numerowane())
        pokaz_stan_puli();
    else
        L_naglowek->setText(naglowekNienumerowane);
    return true;
}

// Builds the SELECT from the current sort and from whether a filter is present; the filter's text
// is not in it. Only the exact sort "NAZWA" takes the indexed order, while "NAZWA desc" and the
// other columns go through porzadek_polski.
QString TF_leki_wizyta::zapytanie_slownika() const
{
    QString sql = QStringLiteral("SELECT * FROM V_LEKI \n");
    if (!Panel3->text().isEmpty())
        sql += QStringLiteral("WHERE UPPER(NAZWA) like UPPER(CAST(:SZUKAJ AS VARCHAR(100))) \n");
    // The name in Polish order as the index IDX_LEKI_NAZWA_PL holds it, so that the first screen of the
    // dictionary comes without sorting every drug.
    if (sortowanie == QLatin1String("NAZWA"))
        return sql +
               QStringLiteral("order by CAST(NAZWA AS VARCHAR(255) CHARACTER SET WIN1250) COLLATE PXW_PLK");
    return sql + QStringLiteral("order by ") +
           core::porzadek_polski(sortowanie, {QStringLiteral("NAZWA"), QStringLiteral("POSTAC")});
}

// Called after each change of filter or sort, and after changes to the dictionary itself.
bool TF_leki_wizyta::otworz_slownik()
{
    // The rows shown stay until the new ones take their places.
    p_sl_leki.setSelectSqlForReopen(zapytanie_slownika());
    // The parameter SZUKAJ exists only while a filter is set, so values of the previous statement
    // are dropped before the new one is filled.
    p_sl_leki.clearParams();
    // The sign goes only at the end, so the filter matches the beginning of names: "apa" becomes
    // "apa%" and finds "Apap". The longest filter, 98 characters, makes 99 with it and fits the
    // VARCHAR(100) of the cast.
    if (!Panel3->text().isEmpty())
        p_sl_leki.setParam(QStringLiteral("SZUKAJ"), Panel3->text() + QLatin1Char('%'));
    return core::otworz_zapytanie(p_sl_leki);
}

// Reopens the visit list, returns to the row with the given key and restores the ticks. A key of 0
// means no particular row; an empty set leaves all rows unticked.
bool TF_leki_wizyta::otworz_wizyte(int idWiersza, const QSet<int> &ticki)
{
    if (!core::otworz_z_parametrem(ID_WIZYTA, p_leki_wizyta))
        return false;
    if (idWiersza != 0)
        p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), idWiersza);
    zaznacz(ticki);
    return true;
}

// Returns keys rather than row numbers, because rows can change places or vanish when the list is
// reopened.
QSet<int> TF_leki_wizyta::zaznaczone() const
{
    QSet<int> id;
    if (!p_leki_wizyta.isOpen())
        return id;
    const widgets::GridModel *model = S_02->gridModel();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->isChecked(r, kDruk))
            id.insert(model->value(r, QStringLiteral("ID_WIZYTA_LEKI")).toInt());
    return id;
}

void TF_leki_wizyta::zaznacz(const QSet<int> &id)
{
    if (id.isEmpty() || !p_leki_wizyta.isOpen())
        return;
    // All rows are fetched and the model brought level with them first; otherwise the loop would
    // miss ticked drugs that lie beyond the rows loaded so far.
    p_leki_wizyta.fetchAll();
    widgets::GridModel *model = S_02->gridModel();
    model->catchUp();
    for (int r = 0; r < model->rowCount(); ++r)
        if (id.contains(model->value(r, QStringLiteral("ID_WIZYTA_LEKI")).toInt()))
            model->setChecked(r, kDruk, true);
}

bool TF_leki_wizyta::wiersz_wydrukowany(int wiersz) const
{
    return S_02->gridModel()->value(wiersz, QStringLiteral("WYDRUK")).toString() == QLatin1String("1");
}

// 0 stands for no current row, and otworz_wizyte takes the same 0 as no row to look for.
int TF_leki_wizyta::biezacy_lek_wizyty() const
{
    if (!p_leki_wizyta.isOpen() || p_leki_wizyta.currentRow() < 0)
        return 0;
    return p_leki_wizyta.field(QStringLiteral("ID_WIZYTA_LEKI")).toInt();
}

// Handles a character typed in the dictionary grid; true means it was used up here. Enter adds the
// current drug to the visit and Escape closes the window.
bool TF_leki_wizyta::klawisz_filtra(QChar znak)
{
    if (znak == QLatin1Char('\r') || znak == QLatin1Char('\n')) {
        A_dopisz();
        return true;
    }
    if (znak == QChar(27)) {
        reject();
        return true;
    }
    // Backspace empties the whole filter, not just its last character.
    if (znak == QLatin1Char('\b')) {
        Panel3->clear();
    } else {
        // Other control characters are no filter text and are returned as not handled.
        if (znak.unicode() < 0x20 || znak.unicode() == 0x7f)
            return false;
        // A full filter swallows the key without running the same query again.
        if (Panel3->text().size() >= najdluzszyFiltr)
            return true;
        Panel3->setText(Panel3->text() + znak);
    }
    otworz_slownik();
    return true;
}

void TF_leki_wizyta::naglowek_klik(int kolumna)
{
    const QString pole = S_03->columnField(kolumna);
    if (pole.isEmpty())
        return;
    // One flag serves all columns, so each click turns the direction whichever column is hit:
    // after NAZWA ascending, a click on POSTAC sorts it descending.
    malejaco = !malejaco;
    sortowanie = pole + (malejaco ? QStringLiteral(" desc") : QString());
    otworz_slownik();
    S_03->setSortMark(kolumna, malejaco ? Qt::DescendingOrder : Qt::AscendingOrder);
    setWindowTitle(sortowanie);
}

void TF_leki_wizyta::komorka_zmieniona(int wiersz, int kolumna)
{
    // A tick is not saved, but the row's background depends on it, so the row is only drawn again.
    if (kolumna == kDruk) {
        S_02->repaintRow(wiersz);
        return;
    }
    // The key is noted before saving, because reopening the list loses the current row.
    const int id = biezacy_lek_wizyty();
    if (p_leki_wizyta.state() == db::DataSet::State::Browse)
        return;
    // Saved or not (a failure is already shown), the list shows what the database holds.
    const QSet<int> ticki = zaznaczone();
    (void)core::zapisz_rekord_wlasny(p_leki_wizyta);
    otworz_wizyte(id, ticki);
}

// Each time the window becomes active again, for instance after a dialog closes, the focus returns
// to the dictionary so that typing goes straight into the filter.
void TF_leki_wizyta::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        S_03->setFocus();
}

void TF_leki_wizyta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    S_03->setFocus();
}

// accept() and reject() both end here, so a cell still being edited is saved whichever way the
// window closes, and so are both grid layouts.
void TF_leki_wizyta::done(int result)
{
    if (p_leki_wizyta.isOpen() && p_leki_wizyta.state() != db::DataSet::State::Browse)
        (void)core::zapisz_rekord_wlasny(p_leki_wizyta);
    core::zapisz_siatke(S_02);
    core::zapisz_siatke(S_03);
    S_02->setColumnVisible(kWydruk, false);
    QDialog::done(result);
}

// Shows how many prescriptions are left in the default, unlocked pool. ILE_RECEPT starts at 0, so
// a missing pool or a query that fails before the count is read is shown as none available.
void TF_leki_wizyta::pokaz_stan_puli()
{
    ILE_RECEPT = 0;
    QString nazwa;
    bool jest = false;
    try {
        auto zapytanie = core::Baza->select_baza(selectStanPuli);
        if (!zapytanie->isEmpty()) {
            jest = true;
            nazwa = zapytanie->field(QStringLiteral("NAZWA")).toString();
            ILE_RECEPT = zapytanie->field(QStringLiteral("ILE")).toInt();
        }
        zapytanie->close();
        if (core::Baza->IBTransaction2.isActive())
            core::Baza->IBTransaction2.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("pokaz_stan_puli"), e.message(), &core::Baza->IBTransaction2);
    }
    // The label keeps its colour between calls; without this reset a count that rose from 4 to 100
    // would still be red.
    ustaw_kolor(L_naglowek, palette().color(QPalette::WindowText));
    if (jest)
        L_naglowek->setText(QStringLiteral("Aktualny zakres recept: ") + nazwa +
                            QStringLiteral(" Dostępne: [") + QString::number(ILE_RECEPT) + QLatin1Char(']'));
    // From 10 up the colour stays normal, 6 to 9 are yellow and 5 or fewer red: 7 gives yellow, 3
    // gives red.
    if (ILE_RECEPT < 10)
        ustaw_kolor(L_naglowek, ILE_RECEPT <= 5 ? QColor(Qt::red) : QColor(Qt::yellow));
    if (ILE_RECEPT == 0) {
        brak_recept = true;
        L_naglowek->setText(QStringLiteral("Brak dostępnych recept !!!"));
    }
    // Lets the actions ask their conditions again now that the count may have changed.
    akcje->refresh();
}

// Writes the grid's ticks to DRUK and commits them for the printing form. True means an error, and
// the callers then print nothing. tryb 1 is for a prescription, with a limit on the number of
// drugs and a refusal of printed ones; A_dawkowanie passes 2, which has neither check.
bool TF_leki_wizyta::oznacz_do_druku(int tryb)
{
    if (!p_leki_wizyta.isOpen() || p_leki_wizyta.isEmpty())
        return false;
    // Ticks are counted and walked by grid row, so every row has to be in the model before that.
    p_leki_wizyta.fetchAll();
    widgets::GridModel *model = S_02->gridModel();
    model->catchUp();
    const int zaznaczonych = model->checkedCount(kDruk);
    // Two flags because they act differently: blad ends the walk at once, while blad_zapisu lets
    // it go on to the remaining rows and stops only the printing.
    bool blad = false;
    bool blad_zapisu = false;
    if (tryb == 1 && zaznaczonych > najwiecejLekow) {
        core::komunikat(QStringLiteral("Proszę zmniejszyć liczę leków do recepty... !"), QStringLiteral("I"));
        blad = true;
    }
    if (!blad) {
        try {
            // Runs in the same transaction as the new marks, so the rollback below takes back both
            // together.
            db::Statement wyczysc(tran_leki_wizyta, wyczyscZnaczniki);
            wyczysc.param(QStringLiteral("WIZYTA")).setInt(ID_WIZYTA);
            wyczysc.execute();
        } catch (const db::DbError &e) {
            core::dopisz_do_dziennika(p_leki_wizyta.objectName(), e.message());
            core::pokaz_blad(e.message());
            blad_zapisu = true;
        }
    }
    for (int r = 0; !blad && r < model->rowCount(); ++r) {
        if (!model->isChecked(r, kDruk))
            continue;
        if (tryb == 1 && wiersz_wydrukowany(r)) {
            const QString nazwa = model->value(r, QStringLiteral("NAZWA")).toString();
            // The tick is removed so that the next attempt does not stop at the same drug; the
            // ticks of the others are kept.
            model->setChecked(r, kDruk, false);
            S_02->repaintRow(r);
            core::komunikat(nazwa + QStringLiteral(" został już wydrukowany !"), QStringLiteral("I"));
            blad = true;
            break;
        }
        try {
            // The data set writes its current row, so the cursor has to follow the grid row before
            // edit().
            model->moveTo(r);
            p_leki_wizyta.edit();
            p_leki_wizyta.setValue(QStringLiteral("DRUK"), 1);
            p_leki_wizyta.post();
        } catch (const db::DbError &e) {
            // Told, and the walk goes on; nothing is printed afterwards.
            core::dopisz_do_dziennika(p_leki_wizyta.objectName(), e.message());
            core::pokaz_blad(e.message());
            // A row whose post failed is still being edited; cancelling brings the data set back
            // to Browse before the walk moves to the next one.
            if (p_leki_wizyta.state() != db::DataSet::State::Browse)
                p_leki_wizyta.cancel();
            blad_zapisu = true;
        }
    }
    blad = blad || blad_zapisu;
    const int id = biezacy_lek_wizyty();
    try {
        if (blad) {
            // Read before the rollback and the reopening, which would leave the grid without
            // ticks.
            const QSet<int> ticki = zaznaczone();
            if (tran_leki_wizyta.isActive())
                tran_leki_wizyta.rollback();
            (void)core::otworz_z_parametrem(ID_WIZYTA, p_leki_wizyta);
            p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), id);
            zaznacz(ticki);
        } else if (tran_leki_wizyta.isActive()) {
            // Committed before the callers load the printing form, so the marks are already in the
            // database when it reads the visit.
            tran_leki_wizyta.commit();
        }
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_leki_wizyta.objectName(), e.message(), &tran_leki_wizyta);
        // A failed commit counts as an error too, otherwise a printout would start without its
        // marks.
        return true;
    }
    return blad;
}

// Ends a printout run through the RECEPTA_LEKI procedure and reopens both lists whether it worked
// or not. zadanie tells the procedure how the run ended, and recepta is the prescription's key or
// 0 when there is none.
bool TF_leki_wizyta::uruchom_recepta_leki(int zadanie, int recepta)
{
    const int id = biezacy_lek_wizyty();
    // The visit list reads in the same transaction that is committed below, so it is closed first
    // and opened again afterwards.
    p_leki_wizyta.close();
    bool wykonane = false;
    try {
        if (!tran_leki_wizyta.isActive())
            tran_leki_wizyta.start();
        p_dodaj_do_recepty.param(QStringLiteral("ZADANIE")).setInt(zadanie);
        p_dodaj_do_recepty.param(QStringLiteral("LEK_ID")).setInt(ID_WIZYTA);
        p_dodaj_do_recepty.param(QStringLiteral("RECEPTA_ID")).setInt(recepta);
        p_dodaj_do_recepty.execute();
        tran_leki_wizyta.commit();
        if (tran_leki.isActive())
            tran_leki.commit();
        wykonane = true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("p_dodaj_do_recepty"), e.message(), &tran_leki_wizyta);
    }
    // No ticks are handed over, so after a printout the drugs come back unticked.
    otworz_wizyte(id);
    otworz_slownik();
    return wykonane;
}

// The printing form is created at the first printout and then kept; prescriptions and dosage
// sheets share it, so each use begins with its zaladuj_dane.
TF_wizyta_prosta_recepta &TF_leki_wizyta::wydruk()
{
    if (!m_wydruk)
        m_wydruk = std::make_unique<TF_wizyta_prosta_recepta>();
    return *m_wydruk;
}

// Once the marks are committed, every way through the block below leads to uruchom_recepta_leki: a
// form that fails to load, a prescription that does not fit and a failed print all close the run.
void TF_leki_wizyta::A_wydruk()
{
    if (!wydruk_dozwolony() || oznacz_do_druku(1))
        return;
    bool wydrukowano = false;
    // Stays 0 when the visit could not be loaded into the form.
    int recepta = 0;
    {
        TF_wizyta_prosta_recepta &recepty = wydruk();
        if (recepty.zaladuj_dane(ID_WIZYTA)) {
            recepty.sprawdz_wymiary();
            report::PreparedReport strony;
            const bool przygotowana = recepty.przygotuj_recepte(strony);
            // A number drawn for a prescription that then does not print goes back to the pool.
            recepta = recepty.ID_RECEPTA;
            if (przygotowana) {
                // A prescription has to fit on one page. With two or more nothing is printed and
                // the run ends as not printed.
                if (strony.pageCount() >= 2) {
                    core::komunikat(QStringLiteral("UWAGA: Pozycje leków nie mieszczą się na recepcie.") +
                                        QLatin1Char('\r') +
                                        QStringLiteral("Proszę zmniejszyć ilość leków do wydruku."),
                                    QStringLiteral("O"));
                } else if (reports::drukowac_mimo_przepelnienia(strony)) {
                    report::PrintRequest zadanie;
                    zadanie.printerName = core::podaj_drukarke(QStringLiteral("RECEPTA"));
                    zadanie.documentName = QStringLiteral("Recepta");
                    zadanie.parent = this;
                    wydrukowano = report::print(strony, zadanie);
                    // The printout enters the access log only when print() reported success, with
                    // the prescription's number.
                    if (wydrukowano)
                        audit::zapisz_odczyt_wizyty(ID_WIZYTA, audit::co::wydrukRecepty, recepty.NUMER);
                }
            }
        }
    }
    // 3 means nothing was printed, 4 printed and confirmed, 5 printed but not confirmed. The
    // question is asked only after an actual printout.
    const int zadanie = !wydrukowano ? 3 : (core::pytanie(QStringLiteral("Wydruk prawidłowy ?")) ? 4 : 5);
    uruchom_recepta_leki(zadanie, recepta);
    // The run may have used up a number or given one back, so the count in the heading is read
    // again.
    if (numerowane())
        pokaz_stan_puli();
    else
        L_naglowek->setText(naglowekNienumerowane);
}

// Prints the dosage sheet for the ticked drugs, including those already on a prescription.
void TF_leki_wizyta::A_dawkowanie()
{
    if (oznacz_do_druku(2))
        return;
    {
        TF_wizyta_prosta_recepta &dawkowanie = wydruk();
        if (dawkowanie.zaladuj_dane(ID_WIZYTA)) {
            report::PreparedReport strony;
            if (dawkowanie.przygotuj_dawkowanie(strony) && reports::drukowac_mimo_przepelnienia(strony)) {
                report::PrintRequest zadanie;
                zadanie.printerName = core::podaj_drukarke(QStringLiteral("DAWKOWANIE"));
                zadanie.documentName = QStringLiteral("Dawkowanie");
                zadanie.parent = this;
                if (report::print(strony, zadanie))
                    audit::zapisz_odczyt_wizyty(ID_WIZYTA, audit::co::wydrukRecepty,
                                                QStringLiteral("dawkowanie"));
            }
        }
    }
    // A dosage sheet has no prescription of its own, so the run ends the same way whether it
    // printed or not: task 3 with key 0.
    uruchom_recepta_leki(3, 0);
}

// Copies the current dictionary entry into the visit. The visit list may be closed because the
// visit had no drugs, so it is opened first.
void TF_leki_wizyta::A_dopisz()
{
    if (!p_leki_wizyta.isOpen() && !core::otworz_z_parametrem(ID_WIZYTA, p_leki_wizyta))
        return;
    int nowy = 0;
    const QSet<int> ticki = zaznaczone();
    if (p_sl_leki.isOpen() && !p_sl_leki.isEmpty()) {
        const auto z = [this](const char *pole) { return p_sl_leki.value(QString::fromLatin1(pole)); };
        try {
            p_leki_wizyta.append();
            p_leki_wizyta.setValue(QStringLiteral("ID_WIZYTA"), ID_WIZYTA);
            // The visit row gets its own copy of these values, so a later edit of the dictionary
            // entry does not change what the visit shows.
            for (const char *pole :
                 {"ID_LEK", "NAZWA", "POSTAC", "DAWKA", "ILOSC_OP", "DAWKOWANIE", "REFUNDACJA"})
                p_leki_wizyta.setValue(QString::fromLatin1(pole), z(pole));
            p_leki_wizyta.setValue(QStringLiteral("OSOBA_ID"), 1);
            p_leki_wizyta.setValue(QStringLiteral("STAN"), QStringLiteral("OK"));
            p_leki_wizyta.setNull(QStringLiteral("ILOSC"));
            p_leki_wizyta.setValue(QStringLiteral("TYP_LEKU"), 0);
            // The new key is known only after the save; it stays 0 when that fails, and the list
            // then opens without looking for a row.
            if (core::zapisz_rekord_wlasny(p_leki_wizyta))
                nowy = p_leki_wizyta.isOpen() ? biezacy_lek_wizyty() : 0;
        } catch (const db::DbError &e) {
            core::zapisz_blad(p_leki_wizyta.objectName(), e.message(), &tran_leki_wizyta);
        }
    }
    otworz_wizyte(nowy, ticki);
    // The filter has done its work, so the whole dictionary is shown again for the next drug.
    Panel3->clear();
    otworz_slownik();
}

// Runs the entry dialog, with 0 for a new entry, and refreshes both lists only when it was
// accepted.
void TF_leki_wizyta::edytuj_slownik(int ID)
{
    QString nazwa;
    {
        // The inner block destroys the dialog, and with it the dialog's own transaction, before
        // the dictionary is read again below.
        TF_lek_edycja okno(this);
        if (!okno.zaladuj_dane(ID) || okno.exec() != QDialog::Accepted)
            return;
        nazwa = okno.NAZWA;
    }
    // The saved name becomes the filter, so the entry just added or changed is in view; a longer
    // name is cut to what the filter may hold.
    Panel3->setText(nazwa.left(najdluzszyFiltr));
    const int id = biezacy_lek_wizyty();
    const QSet<int> ticki = zaznaczone();
    try {
        for (db::Transaction *t : {&tran_leki_wizyta, &tran_leki})
            if (t->isActive())
                t->commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(objectName(), e.message(), nullptr);
    }
    // The commit above ended the transaction the visit list was read in, so the list is opened
    // again. Without a current drug there is no row to return to and this is left out.
    if (id != 0)
        otworz_wizyte(id, ticki);
    otworz_slownik();
    S_03->setFocus();
}

void TF_leki_wizyta::A_dodaj_icd()
{
    // A new entry needs no current one: an empty dictionary, or a filter that finds nothing, is
    // exactly when one is added.
    edytuj_slownik(0);
}

void TF_leki_wizyta::A_edycja_icd()
{
    if (!p_sl_leki.isOpen() || p_sl_leki.isEmpty())
        return;
    edytuj_slownik(p_sl_leki.field(QStringLiteral("ID_LEK")).toInt());
}

void TF_leki_wizyta::A_usun_z_bazy()
{
    if (!p_sl_leki.isOpen() || p_sl_leki.isEmpty() || !core::czy_usunac())
        return;
    const int id = p_sl_leki.field(QStringLiteral("ID_LEK")).toInt();
    try {
        // Uses a transaction of its own, apart from the one that reads the dictionary, and commits
        // before the list is reopened.
        if (!tran_leki.isActive())
            tran_leki.start();
        db::Statement usun(tran_leki, modifySlLeki);
        usun.param(QStringLiteral("OSOBA_ID")).setInt(100);
        usun.param(QStringLiteral("STAN")).setString(QStringLiteral("USUN"));
        usun.param(QStringLiteral("OLD_ID_LEK")).setInt(id);
        usun.execute();
        tran_leki.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_sl_leki.objectName(), e.message(), &tran_leki);
    }
    otworz_slownik();
}

void TF_leki_wizyta::A_usun_z_wizyty()
{
    // A drug already on a prescription stays: its RECEPTA_ID is set and the method returns without
    // a message.
    if (!p_leki_wizyta.isOpen() || p_leki_wizyta.isEmpty() || p_leki_wizyta.currentRow() < 0 ||
        !p_leki_wizyta.field(QStringLiteral("RECEPTA_ID")).isNull())
        return;
    const int usuwany = biezacy_lek_wizyty();
    QSet<int> ticki = zaznaczone();
    // The other drugs keep their ticks. The row is reopened with 0 below, since the removed one
    // cannot be found again.
    ticki.remove(usuwany);
    try {
        p_leki_wizyta.remove();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_leki_wizyta.objectName(), e.message(), &tran_leki_wizyta);
    }
    otworz_wizyte(0, ticki);
}

// Swaps the current drug with its neighbour: -1 is the row above, 1 the row below.
void TF_leki_wizyta::przesun(int kierunek)
{
    if (!p_leki_wizyta.isOpen() || p_leki_wizyta.isEmpty())
        return;
    const int wiersz = p_leki_wizyta.currentRow();
    const int sasiad = wiersz + kierunek;
    // The first row has no neighbour above and the last none below, so nothing happens there.
    // ensureFetched also brings in the next row when it has not been loaded yet.
    if (wiersz < 0 || sasiad < 0 || !p_leki_wizyta.ensureFetched(sasiad))
        return;
    const int id = biezacy_lek_wizyty();
    const QSet<int> ticki = zaznaczone();
    try {
        // The two rows trade their places; with consecutive positions this is one up, one down, and
        // it stays a swap where a removal left a gap.
        const QVariant lpBiezacy = p_leki_wizyta.value(QStringLiteral("LP"));
        // The cursor moves to the neighbour, so the current drug's LP had to be read before. With
        // LP 3 and 5 the neighbour's 5 becomes 3 here, and the moved drug then gets 5.
        p_leki_wizyta.moveTo(sasiad);
        const QVariant lpSasiada = p_leki_wizyta.value(QStringLiteral("LP"));
        p_leki_wizyta.edit();
        p_leki_wizyta.setValue(QStringLiteral("LP"), lpBiezacy);
        p_leki_wizyta.post();
        p_leki_wizyta.moveTo(wiersz);
        p_leki_wizyta.edit();
        p_leki_wizyta.setValue(QStringLiteral("LP"), lpSasiada);
        p_leki_wizyta.post();
        // One commit after both posts, so the list never ends up with the same LP stored twice by
        // half a swap.
        tran_leki_wizyta.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_leki_wizyta.objectName(), e.message(), &tran_leki_wizyta);
    }
    if (core::otworz_z_parametrem(ID_WIZYTA, p_leki_wizyta)) {
        // The cursor follows the moved drug, so pressing the same button again moves it one place
        // further.
        p_leki_wizyta.locate(QStringLiteral("ID_WIZYTA_LEKI"), id);
        zaznacz(ticki);
    }
}

void TF_leki_wizyta::A_gora()
{
    przesun(-1);
}

void TF_leki_wizyta::A_dol()
{
    przesun(1);
}

void TF_leki_wizyta::A_e_recepta()
{
    const QSet<int> ticki = zaznaczone();
    if (ticki.isEmpty()) {
        core::komunikat(QStringLiteral("Zaznacz leki do wystawienia e-recepty."), QStringLiteral("I"));
        return;
    }
    if (!core::okna().eRecepty)
        return;
    // QSet has no fixed order; sorting by key hands the same drugs over in the same order each
    // time.
    QList<int> leki(ticki.begin(), ticki.end());
    std::sort(leki.begin(), leki.end());
    core::okna().eRecepty(this, ID_WIZYTA, leki);
    // The e-prescription window may have changed the visit's rows, so both lists are read again,
    // keeping the ticks and the current row.
    A_odswiez();
}

void TF_leki_wizyta::A_koniec()
{
    accept();
}

void TF_leki_wizyta::A_odswiez()
{
    // The key and the ticks are passed as arguments and so are read before otworz_wizyte reopens
    // the list.
    otworz_wizyte(biezacy_lek_wizyty(), zaznaczone());
    otworz_slownik();
}

} // namespace kalvora::prescriptions
