/*
 * Shows the patient list as a dialog and turns typing, heading clicks and buttons into new SQL for
 * one dataset. Three pieces of state shape the query: the sort string, the text shown in Label1
 * and the field picked in ComboBox1. zapytanie_listy() joins them, przebuduj_zapytanie() hands the
 * result to the dataset, and the caller must then open it, since rebuilding alone loads nothing.
 * Keys reach the search through an event filter on the grid, which is why focus keeps going back
 * there. Adding and editing go through TF_pacjent, while visits and the journal open through
 * callbacks in core::okna().
 */
#include "patients/wizyta.h"

#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/okna.h"
#include "core/program_folder.h"
#include "core/przyciski_akcji.h"
#include "core/szukanie.h"
#include "core/zapytania.h"
#include "patients/pacjent.h"
#include "platform/db/db_error.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/shown_columns.h"
#include "platform/widgets/smooth_button.h"
#include "reports/historia_wizyt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace kalvora::patients
{

namespace
{

const QString domyslneSortowanie = QStringLiteral("NAZWISKO, IMIE");

// The fields of the list that hold names and words, sorted in Polish alphabetical order.
const QStringList nazwyListy = {QStringLiteral("NAZWISKO"),   QStringLiteral("IMIE"),
                                QStringLiteral("ULICA"),      QStringLiteral("MIASTO"),
                                QStringLiteral("OPIS_P_UPR"), QStringLiteral("INFO"),
                                QStringLiteral("OPIS_K_CH"),  QStringLiteral("MIEJSCE_URODZENIA")};

// The surname, then the first name, in Polish order as one key: the expression of the index
// IDX_PACJENT_NAZWISKO_IMIE_PL, so that the list's first screen comes without sorting every patient.
const QString porzadekNazwisk = QStringLiteral(
    "CAST(NAZWISKO || ASCII_CHAR(1) || IMIE AS VARCHAR(255) CHARACTER SET WIN1250) COLLATE PXW_PLK");

// The default "NAZWISKO, IMIE" and the "NAZWISKO,IMIE" made by a heading click differ by a space,
// so spaces are removed before comparing and both get the indexed key. Other sorts, "NAZWISKO
// desc" among them, go to porzadek_polski with the list of name fields.
QString porzadek_listy(const QString &sortowanie)
{
    QString bez_spacji = sortowanie;
    bez_spacji.remove(QLatin1Char(' '));
    if (bez_spacji == QLatin1String("NAZWISKO,IMIE"))
        return porzadekNazwisk;
    return core::porzadek_polski(sortowanie, nazwyListy);
}

} // namespace

// The third text of an entry has to equal a ComboBox1 item letter for letter for a search by that
// field: "DATA URODZENIA" with a space finds the field DATA_URODZENIA. MIEJSCE_URODZENIA has an
// empty heading and so gets no grid column.
const QList<PoleListy> &pola_listy_pacjentow()
{
    // Built once on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<PoleListy> pola = {
        {QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko"), QStringLiteral("NAZWISKO")},
        {QStringLiteral("IMIE"), QStringLiteral("Imię"), QStringLiteral("IMIĘ")},
        {QStringLiteral("PESEL"), QStringLiteral("Pesel"), QStringLiteral("PESEL")},
        {QStringLiteral("DATA_URODZENIA"), QStringLiteral("Data urodzenia"),
         QStringLiteral("DATA URODZENIA")},
        {QStringLiteral("ULICA"), QStringLiteral("Ulica"), QStringLiteral("ULICA")},
        {QStringLiteral("KOD_POCZTOWY"), QStringLiteral("Kod pocztowy"), QStringLiteral("KOD_POCZTOWY")},
        {QStringLiteral("MIASTO"), QStringLiteral("Miasto"), QStringLiteral("MIASTO")},
        {QStringLiteral("KOD_P_UPR"), QStringLiteral("Kod uprawnienia"), QStringLiteral("KOD_P_UPR")},
        {QStringLiteral("OPIS_P_UPR"), QStringLiteral("Uprawnienia"), QStringLiteral("OPIS_P_UPR")},
        {QStringLiteral("TELEFON"), QStringLiteral("Telefon"), QStringLiteral("TELEFON")},
        {QStringLiteral("INFO"), QStringLiteral("Info"), QStringLiteral("INFO")},
        {QStringLiteral("OPIS_K_CH"), QStringLiteral("Ubezpieczenie"), QStringLiteral("OPIS_K_CH")},
        {QStringLiteral("KOD_K_CH"), QStringLiteral("Kod ubezpieczenia"), QStringLiteral("KOD_K_CH")},
        {QStringLiteral("MIEJSCE_URODZENIA"), QString(), QStringLiteral("MIEJSCE URODZENIA")},
    };
    return pola;
}

// tran_lista is declared before p_lista_pacjentow in the class and so is built first, which the
// dataset needs as it is constructed on it. The constructor opens no list; that waits for
// zaladuj_dane().
TF_wizyta::TF_wizyta(QWidget *parent)
    : QDialog(parent), tran_lista(core::Baza->IB_Baza), p_lista_pacjentow(tran_lista, this)
{
    core::ustaw_odczyt_listy(tran_lista);
    setObjectName(QStringLiteral("F_wizyta"));
    setWindowTitle(QStringLiteral("Lista pacjentów"));
    setModal(true);
    sortowanie = domyslneSortowanie;
    p_lista_pacjentow.setObjectName(QStringLiteral("p_lista_pacjentow"));
    zbuduj_okno();
}

TF_wizyta::~TF_wizyta()
{
    // Runs in the destructor's body, while the transaction and the dataset built on it are still
    // whole members.
    core::zatwierdz_przy_zamknieciu({{"tran_lista", &tran_lista}});
}

void TF_wizyta::zbuduj_okno()
{
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);

    auto *szukanie = new QGroupBox(QStringLiteral(" Wyszukiwanie"), this);
    auto *szukanieLayout = new QHBoxLayout(szukanie);
    Label1 = core::utworz_naglowek(szukanie, QString(), 18);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    ComboBox1 = new QComboBox(szukanie);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(
        {QStringLiteral("NAZWISKO"), QStringLiteral("PESEL"), QStringLiteral("DATA URODZENIA")});
    // Typing is caught on the grid, so focus returns there once a field is picked. The new field
    // counts from the next time the query is built.
    connect(ComboBox1, &QComboBox::activated, this, [this] { S_01->setFocus(); });
    szukanieLayout->addWidget(Label1, 1);
    szukanieLayout->addWidget(ComboBox1);
    layout->addWidget(szukanie);

    S_01 = new widgets::DataGrid(this);
    S_01->setObjectName(QStringLiteral("S_01"));
    S_01->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QList<widgets::GridColumn> kolumny;
    // The narrow column without a field takes index 0, so patient fields start at 1.
    // zapytanie_listy() and the sort mark in zaladuj_dane() rely on this.
    kolumny.append(widgets::GridColumn::text(QString(), QString(), 12));
    for (const PoleListy &p : pola_listy_pacjentow()) {
        if (p.naglowek.isEmpty())
            continue;
        widgets::GridColumn c = widgets::GridColumn::text(p.pole, p.naglowek);
        if (p.pole == QLatin1String("DATA_URODZENIA"))
            c.format(QStringLiteral("yyyy-MM-dd"));
        kolumny.append(c);
    }
    S_01->setColumns(kolumny);
    S_01->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    S_01->setDataSet(&p_lista_pacjentow);
    // Lets eventFilter() see key presses before the grid does; without it typing would never reach
    // the search.
    S_01->installEventFilter(this);
    connect(S_01, &widgets::DataGrid::headerClicked, this, &TF_wizyta::naglowek_klik);
    connect(S_01, &widgets::DataGrid::rowDoubleClicked, this, [this] { A_Wizyta(); });
    connect(S_01, &widgets::DataGrid::columnResized, this, [this](int kolumna, int) {
        core::zapisz_kolumne(S_01, widgets::shownColumnIndex(*S_01, kolumna));
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    S_01->setContextMenuPolicy(Qt::CustomContextMenu);
    // The heading is a widget of its own and needs its own policy for a right click there to open
    // the column menu.
    S_01->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto pokazMenu = [this](QWidget *w, const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); };
    // A scroll area reports this position relative to its viewport, so it is mapped from the
    // viewport; mapping it from the grid itself would shift the menu by the height of the heading.
    connect(S_01, &QWidget::customContextMenuRequested, this,
            [this, pokazMenu](const QPoint &p) { pokazMenu(S_01->viewport(), p); });
    connect(S_01->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this, pokazMenu](const QPoint &p) { pokazMenu(S_01->horizontalHeader(), p); });
    layout->addWidget(S_01, 1);

    akcje = new widgets::ActionList(this);
    auto *przyciski = new QHBoxLayout;
    core::dodaj_przyciski_akcji(akcje, this, this, przyciski, QSize(120, 40),
                                {
                                    {"A_odswiez", "Odswież", 1, &TF_wizyta::A_odswiez},
                                    {"A_Dodaj", "Dodaj", 2, &TF_wizyta::A_Dodaj},
                                    {"A_Edycja", "Edycja", 3, &TF_wizyta::A_Edycja},
                                    {"A_Wizyta", "Wizyta", 5, &TF_wizyta::A_Wizyta},
                                    {"A_PDF", "Export PDF", 8, &TF_wizyta::A_PDF},
                                    {"A_Dziennik", "Dziennik", 6, &TF_wizyta::A_Dziennik},
                                    {"A_zamknij", "Zamknij", 9, &TF_wizyta::A_zamknij},
                                });
    layout->addLayout(przyciski);
}

QString TF_wizyta::tekst_szukania() const
{
    return Label1->text();
}

// Finds the field to search by from the name picked in ComboBox1. With "PESEL" picked and some
// text typed, the loop reaches the PESEL column and passes "PESEL" on. With no text typed, szukane
// stays empty and the combo box is not consulted.
QString TF_wizyta::zapytanie_listy() const
{
    QString szukane;
    if (!tekst_szukania().isEmpty()) {
        const QString wybrana = ComboBox1->currentText();
        for (int c = 1; c < S_01->columnCount(); ++c) {
            const QString pole = S_01->columnField(c);
            const auto &pola = pola_listy_pacjentow();
            const auto it =
                std::find_if(pola.begin(), pola.end(), [&](const PoleListy &p) { return p.pole == pole; });
            // A hidden column is passed over even when its name matches, so the search never runs
            // on a field the user cannot see; szukane then stays empty.
            if (it == pola.end() || it->nazwa != wybrana || !S_01->isColumnVisible(c))
                continue;
            szukane = pole;
            break;
        }
    }
    return core::zapytanie_szukania(QStringLiteral("SELECT * FROM V_PACJENT\n"), szukane,
                                    porzadek_listy(sortowanie));
}

// Sets the SQL and the search text but does not open the dataset. Whoever calls this has to open
// it afterwards, or the grid has no rows for the new query.
void TF_wizyta::przebuduj_zapytanie()
{
    core::przestaw_liste(p_lista_pacjentow, zapytanie_listy(), tekst_szukania());
}

// Starts the list afresh. The query is built before ComboBox1 goes back to its first item, which
// does no harm because the cleared search text keeps zapytanie_listy() from reading the combo box.
bool TF_wizyta::zaladuj_dane(int ID)
{
    sortowanie = domyslneSortowanie;
    Label1->clear();
    przebuduj_zapytanie();
    const bool otwarta =
        ID <= 0 ? core::otworz_zapytanie(p_lista_pacjentow) : core::odswiez_zapytanie(ID, p_lista_pacjentow);
    ComboBox1->setCurrentIndex(0);
    // Column 1 is NAZWISKO, the first field after the narrow column, and matches the default sort.
    S_01->setSortMark(1, Qt::AscendingOrder);
    core::wczytaj_kolumny(S_01, PopupMenu1, [this](QAction *pozycja) { menu_klik(pozycja); });
    return otwarta && p_lista_pacjentow.isOpen();
}

// Gives 0 when the list is closed or has no current row. Callers use 0 as "no patient", so the
// field must not be read before both checks.
int TF_wizyta::biezacy_pacjent() const
{
    if (!p_lista_pacjentow.isOpen() || p_lista_pacjentow.currentRow() < 0)
        return 0;
    return p_lista_pacjentow.field(QStringLiteral("ID_PACJENT")).toInt();
}

// Used while typing. A database error is shown here and goes no further, because an exception must
// not escape through Qt's event delivery.
void TF_wizyta::otworz_ponownie()
{
    przebuduj_zapytanie();
    try {
        p_lista_pacjentow.open();
    } catch (const db::DbError &e) {
        core::komunikat(e.message(), QStringLiteral("E"));
    }
}

// The result tells eventFilter() whether the key is used up; false lets the grid handle it. The
// text must not be empty, as front() needs a character, and the caller checks that.
bool TF_wizyta::klawisz_szukania(const QString &znak)
{
    const QChar c = znak.front();
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        A_Wizyta();
        return true;
    }
    // Backspace clears the whole search, not just its last character. Escape does the same and is
    // used up here, so it does not close the dialog while the grid has focus.
    if (c == QChar(27) || c == QLatin1Char('\b')) {
        Label1->clear();
        otworz_ponownie();
        return true;
    }
    // Tab and the other control characters keep their usual meaning and never reach the search.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return false;
    // A key that would make the text too long is swallowed: the search stays as it was and the
    // grid does not get the key either.
    if (tekst_szukania().size() + znak.size() > core::najdluzsze_szukanie)
        return true;
    Label1->setText(tekst_szukania() + znak);
    otworz_ponownie();
    return true;
}

bool TF_wizyta::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == S_01 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift is not in the test, so capital letters still search, while combinations with Ctrl,
        // Alt or Meta keep their usual meaning.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && !key->text().isEmpty() && klawisz_szukania(key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_wizyta::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // After a child window closes, this dialog becomes active again and the user can go on typing
    // at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        S_01->setFocus();
}

void TF_wizyta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    S_01->setFocus();
}

// Each click flips one direction flag shared by the columns. With malejaco false, a click on PESEL
// gives "PESEL desc" and a second click gives "PESEL". The narrow column has no field, so a click
// there changes nothing.
void TF_wizyta::naglowek_klik(int kolumna)
{
    const QString pole = S_01->columnField(kolumna);
    if (pole.isEmpty())
        return;
    malejaco = !malejaco;
    sortowanie = pole + (malejaco ? QStringLiteral(" desc") : QString());
    // Only the ascending surname sort gets the first name added; the result is the form
    // porzadek_listy() maps to the indexed key.
    if (sortowanie == QLatin1String("NAZWISKO"))
        sortowanie += QStringLiteral(",IMIE");
    przebuduj_zapytanie();
    (void)core::otworz_zapytanie(p_lista_pacjentow);
    S_01->setSortMark(kolumna, malejaco ? Qt::DescendingOrder : Qt::AscendingOrder);
    setWindowTitle(sortowanie);
}

void TF_wizyta::menu_klik(QAction *pozycja)
{
    core::przelacz_kolumne(S_01, PopupMenu1, pozycja, [this](QAction *p) { menu_klik(p); });
}

void TF_wizyta::A_odswiez()
{
    // Taken before the query is replaced, while the dataset still stands on the user's row; the
    // reload then looks for that patient again. Unlike zaladuj_dane(), search and sort are kept.
    const int id = biezacy_pacjent();
    przebuduj_zapytanie();
    (void)core::odswiez_zapytanie(id, p_lista_pacjentow);
}

// An ID of 0 means a new patient. The inner block destroys the record window before the list may
// be refreshed below.
void TF_wizyta::edytuj_pacjenta(int ID)
{
    bool zaladowane = false;
    {
        TF_pacjent okno(this);
        zaladowane = okno.zaladuj_dane(ID);
        if (zaladowane && okno.exec() == QDialog::Accepted) {
            // Loading by ID also clears the search, so an old search text cannot hide the patient
            // just saved.
            const int nowy = okno.nowy_id();
            // The dialog's own transaction has committed the row; the list reloads in a fresh one.
            zaladuj_dane(nowy);
        }
    }
    // The patient may have gone meanwhile, or a failure rolled the shared transaction back and
    // closed the list: show what the database holds now.
    if (!zaladowane || !p_lista_pacjentow.isOpen())
        A_odswiez();
    S_01->setFocus();
}

void TF_wizyta::A_Dodaj()
{
    edytuj_pacjenta(0);
}

void TF_wizyta::A_Edycja()
{
    // Without this check an empty list would give ID 0, and edytuj_pacjenta() would open a new
    // record instead of editing one.
    if (!p_lista_pacjentow.isOpen() || p_lista_pacjentow.isEmpty())
        return;
    edytuj_pacjenta(biezacy_pacjent());
}

void TF_wizyta::tryb_wyboru()
{
    m_wybor = true;
    setWindowTitle(QStringLiteral("Wybór pacjenta"));
}

// Does one of two things with the current patient: as a chooser it stores the ID and closes,
// otherwise it shows the patient's INFO text, if there is one, and then opens the visit window.
void TF_wizyta::A_Wizyta()
{
    if (!p_lista_pacjentow.isOpen() || p_lista_pacjentow.isEmpty())
        return;
    const int id = biezacy_pacjent();
    if (m_wybor) {
        m_wybrany = id;
        accept();
        return;
    }
    const QString info = p_lista_pacjentow.field(QStringLiteral("INFO")).toString();
    if (!info.isEmpty()) {
        core::MessageRequest request;
        request.caption = QStringLiteral("Informacja na temat pacjenta");
        request.text = info;
        request.icon = QMessageBox::Information;
        request.buttons = QMessageBox::Ok;
        core::showMessage(request);
    }
    if (core::okna().badanie)
        core::okna().badanie(this, id);
    // The next patient is looked up from an empty search, while the sort and the picked search
    // field stay. The list is opened without an ID, so it does not ask for the same patient again.
    Label1->clear();
    przebuduj_zapytanie();
    (void)core::otworz_zapytanie(p_lista_pacjentow);
}

TF_wizyta::Eksport TF_wizyta::eksportuj_historie(const QString &folder)
{
    if (!core::utworz_katalog(folder))
        return Eksport::Przerwany;
    const int id = biezacy_pacjent();
    QString nazwisko, imie;
    if (id != 0) {
        nazwisko = p_lista_pacjentow.field(QStringLiteral("NAZWISKO")).toString();
        imie = p_lista_pacjentow.field(QStringLiteral("IMIE")).toString();
    }
    // An empty button text means no cancel button, and a minimum duration of 0 shows the window
    // without the usual delay.
    QProgressDialog postep(QStringLiteral("Export PDF..."), QString(), 0, 1, this);
    postep.setWindowModality(Qt::WindowModal);
    postep.setMinimumDuration(0);
    postep.setValue(0);
    reports::OpcjeHistorii opcje;
    opcje.zegar = [] { return core::currentDateTime(); };
    opcje.postep = [&postep](int zrobione, int wszystkie) {
        // The maximum goes first: at step 1 of 20 with the range still 0 to 1, setting the value 1
        // would count as finished and reset the dialog.
        postep.setMaximum(wszystkie);
        postep.setValue(zrobione);
    };
    const auto blad = reports::zapisz_historie_wizyt(core::Baza->IB_Baza, id,
                                                     reports::plik_pdf_wizyt(folder, nazwisko, imie), opcje);
    if (!blad) {
        // The read is recorded only once the file has been written; a failed export leaves no such
        // entry.
        audit::zapisz_odczyt(id, audit::co::eksportPdf, QStringLiteral("historia wizyt"));
        return Eksport::Wykonany;
    }
    if (blad->bladBazy) {
        core::zapisz_blad(blad->zbior, blad->powod, nullptr);
        return Eksport::Przerwany;
    }
    core::zapisz_w_dzienniku(blad->zbior, blad->powod);
    return Eksport::BladPliku;
}

void TF_wizyta::A_PDF()
{
    switch (eksportuj_historie(core::programFile(QStringLiteral("PDF")))) {
    case Eksport::Wykonany:
        core::komunikat(QStringLiteral("Export wykonany."), QStringLiteral("I"));
        break;
    case Eksport::BladPliku:
        core::komunikat(QStringLiteral("Nie można zapisać pliku."), QStringLiteral("O"));
        break;
    // Nothing is said here because this failure has already been shown to the user.
    case Eksport::Przerwany:
        break;
    }
}

void TF_wizyta::A_Dziennik()
{
    const int id = biezacy_pacjent();
    if (id != 0 && core::okna().dziennikPacjenta)
        core::okna().dziennikPacjenta(this, id);
}

// Ends with Accepted, just as a choice does, so a window using the list as a chooser has to look
// at wybrany(), which stays 0 when no patient was chosen.
void TF_wizyta::A_zamknij()
{
    accept();
}

} // namespace kalvora::patients
