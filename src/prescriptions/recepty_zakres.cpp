/*
 * Shows the pools of prescription numbers in a modal window and writes new pools, the default mark
 * and the block mark to the database. The constructor only prepares queries and widgets;
 * zaladuj_dane opens the list. The pool list and the writes share tr_zakres, while the numbers of
 * the current pool are read in tran_lista_recept and reloaded when the pool list opens or scrolls.
 * Saving a pool row puts its key in ZAKRES_RECEPT_ID, which ties the number rows to a new pool.
 * Each action that goes through ends by refreshing the list with a pool's key.
 */
#include "prescriptions/recepty_zakres.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_akcji.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/db/statement.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "prescriptions/recepty_zakres_edycja.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kalvora::prescriptions
{

namespace
{

// Rows are read from the view but written to the table RECEPTA_PULA by the two statements below.
// ILE comes from the view alone and is in neither of them.
const QString selectZakres = QStringLiteral(
    "SELECT a.ID_RECEPTY_PULA, a.PERSONEL_ID, a.NAZWA, a.ZAKRES_OD, a.ZAKRES_DO, a.DOMYSLNY, a.ZABLOKOWANA, "
    "a.DATA_MODYFIKACJI, a.OSOBA_ID, a.STAN, a.ILE\n"
    "FROM V_RECEPTY_PULA a");

const QString insertZakres = QStringLiteral(
    "INSERT INTO RECEPTA_PULA (ID_RECEPTY_PULA, PERSONEL_ID, NAZWA, ZAKRES_OD, ZAKRES_DO, DOMYSLNY, "
    "ZABLOKOWANA, DATA_MODYFIKACJI, OSOBA_ID, STAN) VALUES (:ID_RECEPTY_PULA, :PERSONEL_ID, :NAZWA, "
    ":ZAKRES_OD, :ZAKRES_DO, :DOMYSLNY, :ZABLOKOWANA, :DATA_MODYFIKACJI, :OSOBA_ID, :STAN)");

// Only the two marks, the date and OSOBA_ID are written back. The name and the range bounds stay
// as inserted, so an edit cannot part a pool from the numbers stored for it.
const QString modifyZakres = QStringLiteral(
    "UPDATE RECEPTA_PULA SET DATA_MODYFIKACJI = :DATA_MODYFIKACJI, DOMYSLNY = :DOMYSLNY, "
    "OSOBA_ID = :OSOBA_ID, ZABLOKOWANA = :ZABLOKOWANA WHERE ID_RECEPTY_PULA = :OLD_ID_RECEPTY_PULA");

// 'N' sorts before 'T', so unblocked numbers come first and, among them, those not yet issued.
// NUMER is text, but at equal length its order is the numeric one.
const QString selectListaRecept =
    QStringLiteral("SELECT a.ID_RECEPTA, a.RECEPTY_PULA_ID,a.NUMER, a.ZABLOKOWANA, a.WYSTAWIONA, "
                   "a.DATA_MODYFIKACJI, a.OSOBA_ID, a.STAN\n"
                   "FROM RECEPTA a\n"
                   "where a.RECEPTY_PULA_ID = :RECEPTY_PULA_ID\n"
                   "order by A.ZABLOKOWANA,a.WYSTAWIONA,A.NUMER");

// The key is drawn inside the statement, so the insert loop has only NUMER to change from row to
// row. A new number starts neither blocked nor issued.
const QString insertNumer = QStringLiteral(
    "INSERT INTO RECEPTA (ID_RECEPTA, RECEPTY_PULA_ID, NUMER, ZABLOKOWANA, WYSTAWIONA, DATA_MODYFIKACJI, "
    "OSOBA_ID, STAN) VALUES (GEN_ID(GEN_RECEPTA, 1), :RECEPTY_PULA_ID, :NUMER, 'N', 'N', :DATA_MODYFIKACJI, "
    "1, 'OK')");

// A stored number belongs to the range when its prefix and 21st digit are the range's and its counter
// lies between the range's counters; those three decide the whole number, check digit included.
const QString selectNakladanie = QStringLiteral(
    "SELECT FIRST 1 p.NAZWA FROM RECEPTA r JOIN RECEPTA_PULA p ON p.ID_RECEPTY_PULA = r.RECEPTY_PULA_ID\n"
    "WHERE CHAR_LENGTH(r.NUMER) = 22 AND SUBSTRING(r.NUMER FROM 1 FOR 4) = :PREFIKS\n"
    "  AND SUBSTRING(r.NUMER FROM 21 FOR 1) = :CYFRA\n"
    "  AND SUBSTRING(r.NUMER FROM 5 FOR 16) BETWEEN :OD AND :DO\n"
    "ORDER BY p.ID_RECEPTY_PULA");

// Leaves out the pool about to be marked, so choosing the pool that is already the default does
// not clear its mark.
const QString wyczyscDomyslne = QStringLiteral(
    "UPDATE RECEPTA_PULA SET DOMYSLNY = 'N' WHERE DOMYSLNY = 'T' AND ID_RECEPTY_PULA <> :ID_RECEPTY_PULA");

} // namespace

// Members are built in the order the class declares them: each transaction before the data set
// that uses it, and destroyed after it. Keep that order in the header.
TF_recepty_zakres::TF_recepty_zakres(QWidget *parent)
    : QDialog(parent), tr_zakres(core::Baza->IB_Baza), p_zakres(tr_zakres, this),
      tran_lista_recept(core::Baza->IB_Baza), p_lista_recept(tran_lista_recept, this)
{
    setObjectName(QStringLiteral("F_recepty_zakres"));
    setWindowTitle(QStringLiteral("Recepty numerowane"));
    setModal(true);
    przygotuj_zapytania();
    zbuduj_okno();
}

TF_recepty_zakres::~TF_recepty_zakres()
{
    // Runs while both data sets still exist, because members are destroyed only after this body.
    core::zatwierdz_przy_zamknieciu({{"tr_zakres", &tr_zakres}, {"tran_lista_recept", &tran_lista_recept}});
}

void TF_recepty_zakres::przygotuj_zapytania()
{
    p_zakres.setObjectName(QStringLiteral("p_zakres"));
    p_zakres.setSelectSql(selectZakres);
    p_zakres.setInsertSql(insertZakres);
    p_zakres.setModifySql(modifyZakres);
    p_zakres.setGeneratorField(QStringLiteral("ID_RECEPTY_PULA"), QStringLiteral("GEN_RECEPTA_PULA"));
    // Gives an inserted pool its key before the row is written, because the number rows need it
    // right afterwards. An edited row keeps its key, but it too is recorded in ZAKRES_RECEPT_ID.
    p_zakres.setBeforePost([this](db::DataSet &q) {
        if (q.state() == db::DataSet::State::Insert && q.field(QStringLiteral("ID_RECEPTY_PULA")).isNull())
            q.setValue(QStringLiteral("ID_RECEPTY_PULA"),
                       int(db::nextGeneratorValue(tr_zakres, QStringLiteral("GEN_RECEPTA_PULA"))));
        ZAKRES_RECEPT_ID = q.field(QStringLiteral("ID_RECEPTY_PULA")).toInt();
    });
    p_zakres.setAfterScroll([this](db::DataSet &) { otworz_numery_puli(); });
    p_zakres.setAfterOpen([this](db::DataSet &) { otworz_numery_puli(); });

    p_lista_recept.setObjectName(QStringLiteral("p_lista_recept"));
    p_lista_recept.setSelectSql(selectListaRecept);
}

void TF_recepty_zakres::zbuduj_okno()
{
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    auto *naglowek = new QWidget(this);
    auto *naglowekLayout = new QHBoxLayout(naglowek);
    auto *napis = core::utworz_naglowek(naglowek, QStringLiteral("Recepty numerowane"));
    postep = new QProgressBar(naglowek);
    postep->setObjectName(QStringLiteral("postep"));
    naglowekLayout->addWidget(napis);
    naglowekLayout->addWidget(postep, 1);
    layout->addWidget(naglowek);

    auto *grupa = new QGroupBox(QStringLiteral(" Pula recept "), this);
    auto *grupaLayout = new QVBoxLayout(grupa);
    DBAdvGrid1 = new widgets::DataGrid(grupa);
    DBAdvGrid1->setObjectName(QStringLiteral("DBAdvGrid1"));
    DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order matters: zaladuj_dane hides columns by index. Counting the blank first column as
    // 0, DOMYSLNY is 4 and ZABLOKOWANA is 5.
    DBAdvGrid1->setColumns({
        widgets::GridColumn::text(QString(), QString(), 12),
        widgets::GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 180),
        widgets::GridColumn::text(QStringLiteral("ZAKRES_OD"), QStringLiteral("Zakres od"), 190),
        widgets::GridColumn::text(QStringLiteral("ZAKRES_DO"), QStringLiteral("Zakres do"), 190),
        widgets::GridColumn::text(QStringLiteral("DOMYSLNY"), QStringLiteral("Domyślny"), 60),
        widgets::GridColumn::text(QStringLiteral("ZABLOKOWANA"), QStringLiteral("Zablokowana"), 60),
        widgets::GridColumn::text(QStringLiteral("ILE"), QStringLiteral("Jest"), 70),
    });
    DBAdvGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    DBAdvGrid1->setDataSet(&p_zakres);
    // The colours show what the two hidden columns hold. The tests are independent, so a default
    // pool that is also blocked gets silver text on lime.
    DBAdvGrid1->setRowColorFunction([this](int row) {
        widgets::RowColors kolory;
        const widgets::GridModel *model = DBAdvGrid1->gridModel();
        if (model->value(row, QStringLiteral("DOMYSLNY")).toString() == QLatin1String("T"))
            kolory.background = QColor(kolorDomyslnej);
        if (model->value(row, QStringLiteral("ZABLOKOWANA")).toString() == QLatin1String("T"))
            kolory.text = QColor(kolorZablokowanej);
        return kolory;
    });
    grupaLayout->addWidget(DBAdvGrid1, 1);

    akcje = new widgets::ActionList(this);
    auto *przyciski = new QHBoxLayout;
    // F1 belongs to "Blokada"; "Dodaj" is pressed by its button only.
    core::dodaj_przyciski_akcji(akcje, this, grupa, przyciski, QSize(120, 40),
                                {
                                    {"A_dodaj", "Dodaj", 0, &TF_recepty_zakres::A_dodaj},
                                    {"A_domyslny", "Domyślny", 2, &TF_recepty_zakres::A_domyslny},
                                    {"A_blokoda_pula", "Blokada", 1, &TF_recepty_zakres::A_blokoda_pula},
                                    {"A_zamknij", "Zamknij", 9, &TF_recepty_zakres::A_zamknij},
                                });
    grupaLayout->addLayout(przyciski);
    layout->addWidget(grupa, 1);
}

bool TF_recepty_zakres::zaladuj_dane()
{
    // Indexes into the list given to setColumns; a column inserted before them there must shift
    // these numbers too.
    DBAdvGrid1->setColumnVisible(4, false);
    DBAdvGrid1->setColumnVisible(5, false);
    postep->hide();
    (void)core::otworz_zapytanie(p_zakres);
    return p_zakres.isOpen();
}

void TF_recepty_zakres::otworz_numery_puli()
{
    // Scroll events can also come while a row is being added or edited. A row being appended has
    // no key until it is posted, so numbers are loaded in Browse state only.
    if (!p_zakres.isOpen() || p_zakres.currentRow() < 0 || p_zakres.state() != db::DataSet::State::Browse)
        return;
    (void)core::otworz_z_parametrem(biezaca_pula(), p_lista_recept);
}

int TF_recepty_zakres::biezaca_pula() const
{
    // Zero stands for no current pool; A_dodaj passes it on as the previous key when the list is
    // empty.
    if (!p_zakres.isOpen() || p_zakres.currentRow() < 0)
        return 0;
    return p_zakres.field(QStringLiteral("ID_RECEPTY_PULA")).toInt();
}

bool TF_recepty_zakres::biezaca_zablokowana() const
{
    // Anything but 'N' counts as blocked, an empty value included. The row is read without a
    // check, so callers first make sure that the list is open and not empty.
    return p_zakres.field(QStringLiteral("ZABLOKOWANA")).toString() != QLatin1String("N");
}

// Looks only at the first and last number, so the list must be ascending with one prefix and one
// 21st digit, as podaj_numery_recepty builds it. Needs tr_zakres started; a database error goes to
// the caller.
QString TF_recepty_zakres::pula_z_numerami(const QStringList &numery)
{
    if (numery.isEmpty())
        return {};
    const QString &pierwszy = numery.front();
    db::Statement zapytanie(tr_zakres, selectNakladanie);
    // Offsets here count from 0, those in the SQL from 1: mid(4, 16) matches FROM 5 FOR 16.
    // Counters are zero-padded to 16 digits, so BETWEEN on text works as on numbers: a new range
    // with counters 5 to 9 meets a stored 7.
    zapytanie.param(QStringLiteral("PREFIKS")).setString(pierwszy.left(4));
    zapytanie.param(QStringLiteral("CYFRA")).setString(pierwszy.mid(20, 1));
    zapytanie.param(QStringLiteral("OD")).setString(pierwszy.mid(4, 16));
    zapytanie.param(QStringLiteral("DO")).setString(numery.back().mid(4, 16));
    zapytanie.open();
    return zapytanie.fetch() ? zapytanie.field(0).toString() : QString();
}

bool TF_recepty_zakres::dodaj_pule(const QString &nazwa, const QString &od, const QString &do_,
                                   const QStringList &numery)
{
    try {
        // Earlier work on tr_zakres is committed first, so the new transaction holds this pool
        // alone and a rollback cannot take anything else with it.
        if (tr_zakres.isActive())
            tr_zakres.commit();
        tr_zakres.start();
        const QString inna = pula_z_numerami(numery);
        if (!inna.isEmpty()) {
            // The transaction ends before the message appears, so it is not held open while the
            // user reads.
            tr_zakres.rollback();
            core::komunikat(QStringLiteral("Numery tego zakresu są już zapisane w puli \"%1\".\r"
                                           "Pula nie została dodana.")
                                .arg(inna),
                            QStringLiteral("O"));
            return false;
        }
        if (!p_zakres.isOpen())
            p_zakres.open();
        // One moment is taken for the pool and all its numbers, so their modification dates agree.
        const QDateTime teraz = core::currentDateTime();
        p_zakres.append();
        p_zakres.setValue(QStringLiteral("PERSONEL_ID"), 1);
        p_zakres.setValue(QStringLiteral("NAZWA"), nazwa);
        p_zakres.setValue(QStringLiteral("ZAKRES_OD"), od);
        p_zakres.setValue(QStringLiteral("ZAKRES_DO"), do_);
        p_zakres.setValue(QStringLiteral("DOMYSLNY"), QStringLiteral("N"));
        p_zakres.setValue(QStringLiteral("ZABLOKOWANA"), QStringLiteral("N"));
        p_zakres.setValue(QStringLiteral("DATA_MODYFIKACJI"), teraz);
        p_zakres.setValue(QStringLiteral("OSOBA_ID"), 1);
        p_zakres.setValue(QStringLiteral("STAN"), QStringLiteral("OK"));
        // The BeforePost handler runs here and sets ZAKRES_RECEPT_ID; the number rows below cannot
        // be bound before this.
        p_zakres.post();

        // The top is the last index, so the final step fills the bar: 500 numbers give 0..499,
        // with updates at 0, 200, 400 and 499. An empty list would give -1, hence the lower limit
        // of 0.
        postep->setRange(0, std::max(0, int(numery.size()) - 1));
        postep->setValue(0);
        postep->show();
        db::Statement wstaw(tr_zakres, insertNumer);
        wstaw.param(QStringLiteral("RECEPTY_PULA_ID")).setInt(ZAKRES_RECEPT_ID);
        wstaw.param(QStringLiteral("DATA_MODYFIKACJI")).setDateTime(teraz);
        for (int i = 0; i < numery.size(); ++i) {
            wstaw.param(QStringLiteral("NUMER")).setString(numery.at(i));
            wstaw.execute();
            if (i % 200 == 0 || i == numery.size() - 1) {
                postep->setValue(i);
                // Lets the bar repaint during a long insert but holds back clicks and keys, which
                // could otherwise start another action on tr_zakres halfway through.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        tr_zakres.commit();
        postep->hide();
        return true;
    } catch (const db::DbError &e) {
        // A database error at any step, the commit included, ends here. ZAKRES_RECEPT_ID may
        // already hold the key of the pool that failed, so callers must look at the result before
        // using it.
        postep->hide();
        core::zapisz_blad(p_zakres.objectName(), e.message(), &tr_zakres);
        return false;
    }
}

void TF_recepty_zakres::A_dodaj()
{
    QString nazwa, od, do_;
    QStringList numery;
    {
        // The values are copied out and the dialog is destroyed before the inserts begin. Accepted
        // means that A_zapisz has checked both numbers and filled lista_recept.
        TF_recepty_Zares_edycja okno(this);
        if (okno.exec() != QDialog::Accepted)
            return;
        nazwa = okno.E_nazwa->text();
        od = okno.E_OD->text();
        do_ = okno.E_DO->text();
        numery = okno.lista_recept;
    }
    // Read before dodaj_pule, whose append moves the current row; a refused or failed pool then
    // refreshes with the key of the row the user was on.
    const int poprzednia = biezaca_pula();
    const bool dodana = dodaj_pule(nazwa, od, do_, numery);
    (void)core::odswiez_zapytanie(dodana ? ZAKRES_RECEPT_ID : poprzednia, p_zakres);
}

void TF_recepty_zakres::A_domyslny()
{
    if (!p_zakres.isOpen() || p_zakres.isEmpty() || biezaca_zablokowana())
        return;
    const int id = biezaca_pula();
    // The pool numbers are drawn from is always one: the mark leaves the others in the same commit.
    try {
        db::Statement wyczysc(tr_zakres, wyczyscDomyslne);
        wyczysc.param(QStringLiteral("ID_RECEPTY_PULA")).setInt(id);
        wyczysc.execute();
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_zakres.objectName(), e.message(), &tr_zakres);
        (void)core::odswiez_zapytanie(id, p_zakres);
        return;
    }
    // Reached only when clearing the other marks succeeded; after an error the method has already
    // returned, so this step cannot add a second default.
    p_zakres.edit();
    p_zakres.setValue(QStringLiteral("DOMYSLNY"), QStringLiteral("T"));
    p_zakres.setValue(QStringLiteral("DATA_MODYFIKACJI"), core::currentDateTime());
    (void)core::zapisz_rekord_wlasny(p_zakres);
    (void)core::odswiez_zapytanie(id, p_zakres);
}

void TF_recepty_zakres::A_blokoda_pula()
{
    if (!p_zakres.isOpen() || p_zakres.isEmpty() || biezaca_zablokowana())
        return;
    // Asked because blocking is one-way here: no action of this window sets ZABLOKOWANA back to
    // 'N', and a blocked pool is refused by both this action and A_domyslny. Only the pool's row
    // is written, not its numbers.
    if (!core::pytanie(QStringLiteral("Czy na pewno chcesz zablokować cały zakres recept ?")))
        return;
    const int id = biezaca_pula();
    p_zakres.edit();
    p_zakres.setValue(QStringLiteral("ZABLOKOWANA"), QStringLiteral("T"));
    p_zakres.setValue(QStringLiteral("DATA_MODYFIKACJI"), core::currentDateTime());
    (void)core::zapisz_rekord_wlasny(p_zakres);
    (void)core::odswiez_zapytanie(id, p_zakres);
}

void TF_recepty_zakres::A_zamknij()
{
    // Each action has written its own change by now, so closing has nothing to save or discard.
    accept();
}

} // namespace kalvora::prescriptions
