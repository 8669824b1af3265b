/*
 * Shows one visit's referrals in three lists, one per tab, and runs every action on the list of
 * the tab in front. Adding and correcting go through a short-lived editor chosen by the tab, and
 * the list is reread afterwards; removal uses a statement in its own transaction. Printing builds
 * a report from the current row, the patient and the KALVORA_NAZWA data, and a print the user
 * confirms sets DRUK. That flag then blocks correction and removal. The window must be given its
 * visit through zaladuj_dane before the actions have anything to work on.
 */
#include "referrals/skierowanie_specjalista.h"

#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_akcji.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/printing.h"
#include "platform/report/report.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "referrals/skierowanie_pracownia_diagnostyczna.h"
#include "referrals/skierowanie_specjalista_edycja.h"
#include "referrals/skierowanie_szpital_edycja.h"
#include "reports/dataset_rows.h"
#include "reports/dopasowanie.h"
#include "reports/skierowania.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvora::referrals
{

namespace
{

// The kind's description is a CHAR as long as its longest case; trimmed, "Do:  szpitala" on the
// hospital form is not followed by a gap of padding.
// The diagnosis, purpose and tests are printed on two lines each: characters 1-75, then the rest.
const QString kolumnyWydruku = QStringLiteral(
    "substring(WS.ROZPOZNANIE from 1 for 75) ROZ_1, substring(WS.ROZPOZNANIE from 76) ROZ_2, "
    "substring(WS.CEL from 1 for 75) CEL_1, substring(WS.CEL from 76) CEL_2, "
    "substring(WS.BADANIA_DODATKOWE from 1 for 75) BAD_1, substring(WS.BADANIA_DODATKOWE from 76) BAD_11");

// RODZAJ_PORADY 0 reads as advice and everything else, null included, as treatment. The inner
// joins drop a referral whose PORADNIA_ID matches no clinic, which is why the specialist editor
// insists on one.
const QString selectSpecjalista =
    QStringLiteral(
        "SELECT WS.*,SS.OPIS TYP_OPIS,trim(case WS.RODZAJ_PORADY when 0 then 'poradę specjalistyczną' else "
        "'objęcie leczeniem specjalistycznym' end) RODZAJ_OPIS,\n") +
    kolumnyWydruku +
    QStringLiteral(",SLP.NAZWA PORADNIA\n"
                   "FROM WIZYTA_SKIEROWANIE WS\n"
                   "INNER JOIN SL_SKIEROWANIE SS ON WS.SL_SKIEROWANIE_ID = SS.ID_SL_SKIEROWANIE\n"
                   "INNER JOIN SL_PORADNIA SLP ON WS.PORADNIA_ID = SLP.ID_PORADNIA\n"
                   "WHERE WS.ID_WIZYTA = :WIZYTA AND WS.SL_SKIEROWANIE_ID = 1");

// PORADNIA_ID holds a ward key from SL_ODDZIAL here, not a clinic key; SL_SKIEROWANIE_ID tells
// which dictionary applies. A RODZAJ_PORADY other than 0, 1 or 2 gives a null description.
const QString selectSzpital = QStringLiteral("SELECT WS.*,trim(case WS.RODZAJ_PORADY \n"
                                             "when 0 then 'szpitala' \n"
                                             "when 1 then 'szpitala klinicznego'\n"
                                             "when 2 then 'instytutu' end) RODZAJ_OPIS,\n") +
                              kolumnyWydruku +
                              QStringLiteral(",SL.NAZWA AS N_SL\n"
                                             "FROM WIZYTA_SKIEROWANIE WS\n"
                                             "INNER JOIN SL_ODDZIAL SL ON WS.PORADNIA_ID = SL.ID_ODDZIAL\n"
                                             "WHERE WS.ID_WIZYTA = :WIZYTA AND WS.SL_SKIEROWANIE_ID = 2");

// No dictionary is joined: the unit and the test are stored as text in the referral itself, so a
// name typed by hand is listed like one from the suggestions.
const QString selectPracownia = QStringLiteral("SELECT WS.*,\n") + kolumnyWydruku +
                                QStringLiteral("\nFROM WIZYTA_SKIEROWANIE WS\n"
                                               "WHERE WS.ID_WIZYTA = :WIZYTA AND WS.SL_SKIEROWANIE_ID = 3");

// The patient's data come from the row belonging to this visit, found by WIZYTA_ID. A missing
// telephone is returned as a run of dashes instead of null.
const QString selectPacjent = QStringLiteral(
    "SELECT (a.IMIE || ' ' || a.NAZWISKO) I_N,\n"
    "cast((extract(year from current_date)-extract(year from a.DATA_URODZENIA)) as varchar(4))as LATA,\n"
    "(A.ULICA || ', ' || A.KOD_POCZTOWY || ' ' || A.MIASTO) ADRES,\n"
    "A.PESEL,\n"
    "coalesce(A.TELEFON,'--------------') TELEFON,A.DATA_URODZENIA\n"
    "FROM WIZYTA_PACJENT a\n"
    "where a.WIZYTA_ID = :WIZYTA");

const QString selectKalvora =
    QStringLiteral("SELECT a.ID_KALVORA_NAZWA, a.NAZWA, a.NIP, a.REGON, a.DATA_DODANIA, a.DATA_MODYFIKACJI, "
                   "a.OSOBA_ID, a.STAN,a.LINIA1 MIEJSCE\n"
                   "FROM KALVORA_NAZWA a");

// DRUK is the lock itself: zablokowane tests it in the list, and the delete statement tests it
// again in the database.
const QString zmianaDruk = QStringLiteral(
    "update WIZYTA_SKIEROWANIE WS SET WS.DRUK = 1 WHERE WS.ID_WIZYTA_SKIEROWANIE = :ID_SKIEROWANIE");

// A referral printed meanwhile at another desk stays: the lock holds in the statement as well.
const QString usunSkierowanie = QStringLiteral(
    "delete from WIZYTA_SKIEROWANIE where ID_WIZYTA_SKIEROWANIE = :ID and coalesce(DRUK, 0) = 0");

const QString blokada = QStringLiteral("Blokada - skierowanie było wydrukowane !");

// Builds a grid that selects whole rows and cannot be typed into, because changes are made in the
// editors and the actions work on the dataset's current row. The dataset is only borrowed, so it
// has to outlive the grid's use of it.
widgets::DataGrid *siatka(QWidget *parent, const char *nazwa, db::DataSet &lista,
                          const QList<widgets::GridColumn> &kolumny)
{
    auto *s = new widgets::DataGrid(parent);
    s->setObjectName(QLatin1String(nazwa));
    s->setEditTriggers(QAbstractItemView::NoEditTriggers);
    s->setSelectionBehavior(QAbstractItemView::SelectRows);
    s->setColumns(kolumny);
    s->setDataSet(&lista);
    return s;
}

// The grid is created as a child of the window and moves to the page here, so the page becomes its
// owner. The page is returned for later selection by pointer.
QWidget *zakladka_z_siatka(QTabWidget *zakladki, const char *nazwa, const QString &tytul,
                           widgets::DataGrid *s)
{
    auto *strona = new QWidget(zakladki);
    strona->setObjectName(QLatin1String(nazwa));
    auto *layout = new QVBoxLayout(strona);
    layout->setContentsMargins(0, 0, 0, 0);
    s->setParent(strona);
    layout->addWidget(s);
    zakladki->addTab(strona, tytul);
    return strona;
}

} // namespace

// Each list has its own transaction and deletion has a fourth, so a list can be reread or a
// removal committed without touching the others. The patient and KALVORA_NAZWA queries run in the
// shared IBTransaction1.
TF_skierowanie_specjalista::TF_skierowanie_specjalista(QWidget *parent)
    : QDialog(parent), t_specjalista(core::Baza->IB_Baza), t_szpital(core::Baza->IB_Baza),
      t_pracownia(core::Baza->IB_Baza), t_usun(core::Baza->IB_Baza),
      p_skierowanie_wizyta(t_specjalista, this), p_skierowanie_szpital(t_szpital, this),
      p_s_pracownia(t_pracownia, this), p_pacjent(core::Baza->IBTransaction1, this),
      p_kalvora(core::Baza->IBTransaction1, this)
{
    setObjectName(QStringLiteral("F_skierowanie_specjalista"));
    setWindowTitle(QStringLiteral("Skierowania, Druki, Zaświadczenia"));
    setModal(true);
    przygotuj_zapytania();
    zbuduj_okno();
    setWindowState(windowState() | Qt::WindowMaximized);
    // Possible only after zbuduj_okno, which creates the grids.
    for (widgets::DataGrid *s : {S_08, S_09, S_10})
        core::wczytaj_siatke(s);
}

// The body runs before the members are destroyed, so the transactions handed over still exist.
// t_usun is not among them because A_usun_z_wizyty commits it, or passes it to the error handler,
// within the same call.
TF_skierowanie_specjalista::~TF_skierowanie_specjalista()
{
    core::zatwierdz_przy_zamknieciu(
        {{"t_specjalista", &t_specjalista}, {"t_szpital", &t_szpital}, {"t_pracownia", &t_pracownia}});
}

void TF_skierowanie_specjalista::przygotuj_zapytania()
{
    p_skierowanie_wizyta.setObjectName(QStringLiteral("p_skierowanie_wizyta"));
    p_skierowanie_wizyta.setSelectSql(selectSpecjalista);
    p_skierowanie_szpital.setObjectName(QStringLiteral("p_skierowanie_szpital"));
    p_skierowanie_szpital.setSelectSql(selectSzpital);
    p_s_pracownia.setObjectName(QStringLiteral("p_s_pracownia"));
    p_s_pracownia.setSelectSql(selectPracownia);
    p_pacjent.setObjectName(QStringLiteral("p_pacjent"));
    p_pacjent.setSelectSql(selectPacjent);
    p_kalvora.setObjectName(QStringLiteral("p_kalvora"));
    p_kalvora.setSelectSql(selectKalvora);
}

void TF_skierowanie_specjalista::zbuduj_okno()
{
    resize(1100, 640);
    auto *layout = new QVBoxLayout(this);
    auto *naglowek = core::utworz_naglowek(this, QStringLiteral("Skierowania, Druki, Zaświadczenia"), 16);
    naglowek->setObjectName(QStringLiteral("L_naglowek"));
    layout->addWidget(naglowek);

    auto *wybrane = new QGroupBox(QStringLiteral(" Wybrane "), this);
    auto *wybraneLayout = new QHBoxLayout(wybrane);
    auto *przyciski = new QVBoxLayout;
    wybraneLayout->addLayout(przyciski);

    using widgets::GridColumn;
    PageControl1 = new QTabWidget(wybrane);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    S_08 = siatka(
        this, "S_08", p_skierowanie_wizyta,
        {GridColumn::text(QStringLiteral("PORADNIA"), QStringLiteral("Poradnia"), 200),
         GridColumn::text(QStringLiteral("RODZAJ_OPIS"), QStringLiteral("Prośba o"), 200),
         GridColumn::text(QStringLiteral("KOD_ICD10"), QStringLiteral("Kod ICD10"), 80),
         GridColumn::text(QStringLiteral("ROZPOZNANIE"), QStringLiteral("Rozpoznanie"), 250),
         GridColumn::text(QStringLiteral("CEL"), QStringLiteral("Cel"), 200),
         GridColumn::text(QStringLiteral("BADANIA_DODATKOWE"), QStringLiteral("Badania dodatkowe"), 200)});
    S_09 = siatka(this, "S_09", p_skierowanie_szpital,
                  {GridColumn::text(QStringLiteral("NAZWA_PORADNI"), QStringLiteral("Nazwa jednostki"), 200),
                   GridColumn::text(QStringLiteral("ADRES"), QStringLiteral("Adres"), 200),
                   GridColumn::text(QStringLiteral("N_SL"), QStringLiteral("Oddział"), 200),
                   GridColumn::text(QStringLiteral("KOD_ICD10"), QStringLiteral("Kod ICD10"), 80),
                   GridColumn::text(QStringLiteral("ROZPOZNANIE"), QStringLiteral("Rozpoznanie"), 250),
                   GridColumn::text(QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("Data"), 90)
                       .format(QStringLiteral("yyyy-MM-dd"))});
    // UWAGI appears as the requested test because the laboratory editor stores it in that column.
    S_10 = siatka(
        this, "S_10", p_s_pracownia,
        {GridColumn::text(QStringLiteral("NAZWA_PORADNI"), QStringLiteral("Jednostka"), 200),
         GridColumn::text(QStringLiteral("UWAGI"), QStringLiteral("Proszę o badanie"), 200),
         GridColumn::text(QStringLiteral("KOD_ICD10"), QStringLiteral("Kod ICD10"), 80),
         GridColumn::text(QStringLiteral("ROZPOZNANIE"), QStringLiteral("Rozpoznanie"), 250),
         GridColumn::text(QStringLiteral("CEL"), QStringLiteral("Cel"), 200),
         GridColumn::text(QStringLiteral("BADANIA_DODATKOWE"), QStringLiteral("Badania wykonane"), 200)});
    // The pages must be added in the order of the Zakladka values, since zakladka() turns the tab
    // index straight into that enum. Swapping two of them would open the wrong editor and list.
    TabSheet_specjalista = zakladka_z_siatka(PageControl1, "TabSheet_specjalista",
                                             QStringLiteral("Skierowanie do specjalisty"), S_08);
    TabSheet_szpital =
        zakladka_z_siatka(PageControl1, "TabSheet_szpital", QStringLiteral("Skierowanie do szpitala"), S_09);
    TabSheet_pracownia = zakladka_z_siatka(PageControl1, "TabSheet_pracownia",
                                           QStringLiteral("Skierowanie do pracowni diagnostycznej"), S_10);
    wybraneLayout->addWidget(PageControl1, 1);
    layout->addWidget(wybrane, 1);

    akcje = new widgets::ActionList(this);
    const auto nowe = core::dodaj_przyciski_akcji(
        akcje, this, wybrane, przyciski, QSize(140, 44),
        {
            {"A_dodaj_icd", "Dodaj", 2, &TF_skierowanie_specjalista::A_dodaj_icd},
            {"A_popraw", "Popraw", 6, &TF_skierowanie_specjalista::A_popraw},
            {"A_usun_z_wizyty", "Usuń z wizyty", 7, &TF_skierowanie_specjalista::A_usun_z_wizyty},
            {"A_wydruk", "", 8, &TF_skierowanie_specjalista::A_wydruk},
            {"A_koniec", "Zamknij", 9, &TF_skierowanie_specjalista::A_koniec},
        });
    // The print action has an empty caption, so its button gets an icon and a tooltip instead. It
    // is found by object name, and a theme without a print icon falls back to the style's file
    // icon.
    for (widgets::SmoothButton *b : nowe) {
        if (b->objectName() == QLatin1String("B_wydruk")) {
            b->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                        style()->standardIcon(QStyle::SP_FileIcon)));
            b->setToolTip(QStringLiteral("Wydruk"));
        }
    }
    przyciski->addStretch();
}

// Reads the list for the current visit and stops on its last row. The move can itself raise a
// database error, so it is caught here and reported as a failure like a failed opening. Callers
// that need another row must locate it afterwards.
bool TF_skierowanie_specjalista::otworz_liste(db::DataSet &lista)
{
    if (!core::otworz_z_parametrem(ID_WIZYTA, lista))
        return false;
    try {
        lista.last();
    } catch (const db::DbError &e) {
        core::zapisz_blad(lista.objectName(), e.message(), lista.transaction());
        return false;
    }
    return true;
}

// The lists are opened independently: one that fails does not keep the others from being shown,
// and the result stays true. The actions on existing rows therefore check isOpen themselves.
bool TF_skierowanie_specjalista::zaladuj_dane(int wizyta_id)
{
    ID_WIZYTA = wizyta_id;
    for (db::DataSet *lista : {&p_skierowanie_wizyta, &p_skierowanie_szpital, &p_s_pracownia})
        otworz_liste(*lista);
    PageControl1->setCurrentWidget(TabSheet_specjalista);
    return true;
}

// The index is clamped to 0..2. A tab widget without a current page reports -1, which becomes 0,
// the specialist tab.
TF_skierowanie_specjalista::Zakladka TF_skierowanie_specjalista::zakladka() const
{
    return Zakladka(qBound(0, PageControl1->currentIndex(), 2));
}

// The specialist case leaves the switch and shares the final return, so a dataset is returned for
// every value. The reference is to a member and stays valid while an editor is open.
db::DataSet &TF_skierowanie_specjalista::lista_zakladki()
{
    switch (zakladka()) {
    case szpital:
        return p_skierowanie_szpital;
    case pracownia:
        return p_s_pracownia;
    case specjalista:
        break;
    }
    return p_skierowanie_wizyta;
}

QString TF_skierowanie_specjalista::rodzaj_wydruku(Zakladka zakladka)
{
    switch (zakladka) {
    case szpital:
        return QStringLiteral("SKIEROWANIE_SZPITAL");
    case pracownia:
        return QStringLiteral("SKIEROWANIE_PRACOWNIA");
    case specjalista:
        break;
    }
    return QStringLiteral("SKIEROWANIE_SPECJALISTA");
}

// Makes a new editor for each use. The specialist editor is also the fallback, so the result is
// not null and callers use it unchecked. The window is its Qt parent, but the unique_ptr destroys
// it first, and a destroyed QObject removes itself from its parent.
std::unique_ptr<TF_edycja_skierowania> TF_skierowanie_specjalista::edytor(Zakladka z)
{
    switch (z) {
    case szpital:
        return std::make_unique<TF_Skierowanie_szpital_edycja>(this);
    case pracownia:
        return std::make_unique<TF_Skierowanie_pracownia_diagnostyczna>(this);
    case specjalista:
        break;
    }
    return std::make_unique<TF_Skierowanie_specjalista_edycja>(this);
}

// Judges by the list as last read and tells the user when the referral is locked. A print
// confirmed elsewhere since then is not seen here.
bool TF_skierowanie_specjalista::zablokowane(db::DataSet &lista)
{
    if (lista.field(QStringLiteral("DRUK")).toInt() == 0)
        return false;
    core::komunikat(blokada, QStringLiteral("I"));
    return true;
}

void TF_skierowanie_specjalista::A_dodaj_icd()
{
    db::DataSet &lista = lista_zakladki();
    bool zapisane = false;
    {
        auto okno = edytor(zakladka());
        // Key 0 stands for a referral that does not exist yet; the laboratory and specialist
        // editors assign the real key while loading. exec runs only when loading succeeded.
        zapisane = okno->zaladuj_dane(TF_edycja_skierowania::nowe, 0, ID_WIZYTA) &&
                   okno->exec() == QDialog::Accepted;
    }
    // The inner block has already destroyed the editor when the list is reread. After a cancelled
    // or failed edit the list is left as it was.
    if (zapisane)
        otworz_liste(lista);
}

void TF_skierowanie_specjalista::A_popraw()
{
    db::DataSet &lista = lista_zakladki();
    if (!lista.isOpen() || lista.isEmpty() || zablokowane(lista))
        return;
    // The key is copied now because rereading the list moves it to the last row.
    const int id = lista.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
    bool zapisane = false;
    {
        auto okno = edytor(zakladka());
        zapisane = okno->zaladuj_dane(TF_edycja_skierowania::poprawa, id, ID_WIZYTA) &&
                   okno->exec() == QDialog::Accepted;
    }
    // An editor that did not load may have found the referral gone: the list shows what is left.
    if (!otworz_liste(lista) || !zapisane)
        return;
    // Only the specialist tab goes back to the corrected referral; the other tabs stay on the last
    // row, where otworz_liste leaves them.
    if (zakladka() == specjalista)
        lista.locate(QStringLiteral("ID_WIZYTA_SKIEROWANIE"), id);
}

// Checks the lock, asks the user, then deletes in t_usun and commits at once. The number of
// deleted rows is kept because 0 is not an error for the database, yet it may mean that the lock
// was set in the meantime. The list is reread in every case, after an error too.
void TF_skierowanie_specjalista::A_usun_z_wizyty()
{
    db::DataSet &lista = lista_zakladki();
    if (!lista.isOpen() || lista.isEmpty() || zablokowane(lista))
        return;
    if (!core::czy_usunac())
        return;
    const int id = lista.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
    qint64 usuniete = 0;
    try {
        t_usun.start();
        db::Statement usun(t_usun, usunSkierowanie);
        usun.param(QStringLiteral("ID")).setInt(id);
        usun.execute();
        usuniete = usun.rowsAffected();
        t_usun.commit();
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("usun_skierowanie"), e.message(), &t_usun);
    }
    otworz_liste(lista);
    // Explains a removal that deleted nothing, but only when the lock was the cause. If another
    // desk confirmed a print, the old list still shows DRUK 0, the statement deletes 0 rows, and
    // the reread row shows DRUK 1, so the message appears. A referral already gone is not located
    // and gives no message. locate must come before the DRUK test, which reads the current row.
    if (usuniete == 0 && lista.isOpen() && lista.locate(QStringLiteral("ID_WIZYTA_SKIEROWANIE"), id) &&
        lista.field(QStringLiteral("DRUK")).toInt() != 0)
        core::komunikat(blokada, QStringLiteral("I"));
}

// Prints the current row of the given list and returns true only when the report was actually sent
// to print. Expects p_pacjent and p_kalvora to be open. Errors are left to A_wydruk.
bool TF_skierowanie_specjalista::drukuj(db::DataSet &lista)
{
    const Zakladka z = zakladka();
    std::unique_ptr<report::Report> wydruk = z == szpital     ? reports::Rap_skierowanie_szpita()
                                             : z == pracownia ? reports::Rap_pracownia_diag()
                                                              : reports::Rap_skierowanie_spec();
    // One referral per print: the one current in the list, whatever the list holds besides.
    report::MemoryRows skierowanie = reports::currentRowOf(lista);
    // The report receives pointers to these local row sources, so they have to stay alive until
    // prepare has finished.
    report::MemoryRows pacjent = reports::currentRowOf(p_pacjent);
    reports::DataSetRows kalvora(p_kalvora);
    wydruk->addDataSet(reports::zbiory_skierowan::pacjent, &pacjent);
    wydruk->addDataSet(reports::zbiory_skierowan::kalvora, &kalvora);
    // The hospital report looks for its referral under a different data set name than the other
    // two.
    wydruk->addDataSet(z == szpital ? reports::zbiory_skierowan::szpital
                                    : reports::zbiory_skierowan::skierowanie,
                       &skierowanie);
    wydruk->setClock([] { return core::currentDateTime(); });
    const report::PreparedReport strony = wydruk->prepare();

    report::PrintRequest prosba;
    prosba.printerName = core::podaj_drukarke(rodzaj_wydruku(z));
    prosba.documentName = QStringLiteral("Skierowanie");
    prosba.parent = this;
    // The overflow question comes first, and a refusal there means that print is not called at
    // all.
    return reports::drukowac_mimo_przepelnienia(strony) && report::print(strony, prosba);
}

// The patient query is closed and reopened so that it follows the present ID_WIZYTA. A printed
// referral is locked only after the user confirms the paper, so a spoiled print can still be
// corrected and repeated.
void TF_skierowanie_specjalista::A_wydruk()
{
    db::DataSet &lista = lista_zakladki();
    p_pacjent.close();
    p_pacjent.setParam(QStringLiteral("WIZYTA"), ID_WIZYTA);
    if (!core::otworz_zapytanie(p_pacjent))
        return;
    if (lista.isOpen() && !lista.isEmpty()) {
        // Declared outside the try so that it survives an exception. If printing succeeds and
        // writing the audit entry then fails, the error is logged and the user is still asked
        // about the print.
        bool wydrukowane = false;
        try {
            if (!p_kalvora.isOpen())
                p_kalvora.open();
            wydrukowane = drukuj(lista);
            if (wydrukowane)
                audit::zapisz_odczyt_wizyty(
                    ID_WIZYTA, audit::co::wydrukSkierowania,
                    QStringLiteral("skierowanie %1")
                        .arg(lista.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt()));
        } catch (const std::exception &e) {
            // A database error carries its own message as a QString; other exceptions offer only
            // what(), read in the local 8-bit encoding.
            const auto *dbError = dynamic_cast<const db::DbError *>(&e);
            core::zapisz_blad(QStringLiteral("Rap_skierowanie"),
                              dbError ? dbError->message() : QString::fromLocal8Bit(e.what()), nullptr);
        }
        if (wydrukowane && core::pytanie(QStringLiteral("Wydruk prawidłowy ?"))) {
            const int id = lista.field(QStringLiteral("ID_WIZYTA_SKIEROWANIE")).toInt();
            db::Statement zmiana_druk(core::Baza->IBTransaction1, zmianaDruk);
            zmiana_druk.param(QStringLiteral("ID_SKIEROWANIE")).setInt(id);
            // The list is reread only if the flag was written, so that its DRUK value lets
            // zablokowane see the new lock.
            if (core::wykonaj_polecenie(zmiana_druk, QStringLiteral("zmiana_druk")) &&
                core::otworz_zapytanie(lista))
                lista.last();
        }
    }
    p_pacjent.close();
    p_kalvora.close();
}

void TF_skierowanie_specjalista::A_koniec()
{
    accept();
}

// Reached by the close button and by rejection alike. The flag makes the grids' settings be stored
// once per window object, even if done runs again.
void TF_skierowanie_specjalista::done(int result)
{
    if (!siatki_zapisane) {
        siatki_zapisane = true;
        for (widgets::DataGrid *s : {S_08, S_09, S_10})
            core::zapisz_siatke(s);
    }
    QDialog::done(result);
}

} // namespace kalvora::referrals
