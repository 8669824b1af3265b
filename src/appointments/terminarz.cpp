/*
 * Shows one doctor's bookings for a day or a week as a grid and lets the user book, move, cancel,
 * admit, print and export them. pokaz() opens the bookings query for the days wanted, wypelnij()
 * merges slots and bookings into the flat array m_pola, and the model computes each cell from it
 * on request. Actions start from the cell under the cursor, write through the database routines
 * and then call pokaz() again, so the grid shows what was stored. A pending move lives in
 * m_przenoszona until a free slot is chosen or it is given up.
 */
#include "appointments/terminarz.h"

#include "appointments/ical.h"
#include "appointments/rezerwacja.h"
#include "appointments/terminarz_baza.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/okna.h"
#include "core/przyciski_akcji.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/report/printing.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "reports/terminarz_dnia.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvora::appointments
{

namespace
{

const QString nazwaOkna = QStringLiteral("F_terminarz");

// How a state looks: the cell's background and a word in UTF-8. An empty word means that the
// colour is enough, and data() then adds no brackets after the patient.
struct Wyglad {
    QColor tlo;
    const char *napis;
};

Wyglad wyglad(StanTerminu stan)
{
    switch (stan) {
    case StanTerminu::Wolny:
        return {QColor(0xC8, 0xF0, 0xC8), "wolny"};
    case StanTerminu::Minal:
        return {QColor(0xE4, 0xE4, 0xE4), ""};
    case StanTerminu::Zajety:
        return {QColor(0xFF, 0xE9, 0xA8), ""};
    case StanTerminu::Przyjety:
        return {QColor(0xB8, 0xD8, 0xF8), "przyjęty"};
    case StanTerminu::Nieobecny:
        return {QColor(0xF4, 0xC0, 0xC0), "nieobecny"};
    }
    return {};
}

// Background of cells where the day has no slot at that row's time, as opposed to a slot that is
// free or past.
const QColor pozaGodzinami(0xA0, 0xA0, 0xA0);

// Database work the window does outside the query routines: logged and shown as they would be.
template <typename Praca> bool bezpiecznie(Praca &&praca)
{
    // Only database errors are caught here; others pass through. The callers' lambdas return
    // results through captured variables, so on false those keep their starting values or whatever
    // was assigned before the error.
    try {
        praca();
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(nazwaOkna, e.message(), nullptr);
        return false;
    }
}

db::Connection &baza()
{
    return core::Baza->IB_Baza;
}

// Days and times as the book writes them, made once.
const QLocale &polski()
{
    static const QLocale locale(QLocale::Polish, QLocale::Poland);
    return locale;
}

// The moment `minuta` minutes of the wall clock after the start of `dzien` (1440 and more: the days after).
QDateTime chwila(const QDate &dzien, int minuta)
{
    // Rounds down also below zero, where plain division would round towards it. 1500 gives day 1
    // and 60 minutes, so 01:00 the next day; -1 gives day -1 and 1439 minutes, so 23:59 the day
    // before.
    const int dni = minuta >= 0 ? minuta / 1440 : -((1439 - minuta) / 1440);
    const int reszta = minuta - dni * 1440;
    return QDateTime(dzien.addDays(dni), QTime(reszta / 60, reszta % 60));
}

} // namespace

// The grid's cells as the window's fields say, each worked out only when painted or asked for.
class TF_terminarz::Model : public QAbstractTableModel
{
public:
    explicit Model(TF_terminarz &okno) : QAbstractTableModel(&okno), m_okno(okno) {}

    void przeladuj()
    {
        // The reset makes the view drop its current cell, which is why pokaz() remembers the cell
        // and puts it back. The time is taken once per reset, so all cells and headers judge "now"
        // by the same moment until the next one.
        beginResetModel();
        m_teraz = core::currentDateTime();
        endResetModel();
    }

    int rowCount(const QModelIndex &rodzic = {}) const override
    {
        return rodzic.isValid() ? 0 : int(m_okno.m_czasy.size());
    }
    int columnCount(const QModelIndex &rodzic = {}) const override
    {
        return rodzic.isValid() ? 0 : m_okno.dni();
    }
    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant data(const QModelIndex &indeks, int rola) const override
    {
        const Komorka k = m_okno.komorka(indeks.row(), indeks.column());
        // No slot here: the cell gets its grey background and answers every other role with
        // nothing.
        if (!k.termin())
            return rola == Qt::BackgroundRole ? QVariant(pozaGodzinami) : QVariant();
        const std::optional<Rezerwacja> r = m_okno.rezerwacja_w(k);
        // A null pointer stands for a slot without a booking; the state then depends on its start
        // and on the time of the last reset.
        const StanTerminu stan = stan_terminu(r ? &*r : nullptr, k.poczatek, m_teraz);
        const Wyglad wg = wyglad(stan);
        switch (rola) {
        case Qt::UserRole:
            return int(stan);
        case Qt::BackgroundRole:
            return wg.tlo;
        case Qt::FontRole:
            // Bookings on today's date stand out in bold, whatever their state.
            if (r && k.poczatek.date() == m_teraz.date()) {
                QFont f = m_okno.S_01->font();
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::DisplayRole: {
            if (!r)
                return QString::fromUtf8(wg.napis);
            // For a booking: the patient, the telephone if known, the state's word in brackets if
            // it has one, and the note on a second line, for which the row height leaves room.
            QString napis = r->pacjent();
            if (!r->telefon.isEmpty())
                napis += QStringLiteral("  tel. ") + r->telefon;
            if (*wg.napis)
                napis += QStringLiteral(" (") + QString::fromUtf8(wg.napis) + QLatin1Char(')');
            if (!r->uwagi.isEmpty())
                napis += QLatin1Char('\n') + r->uwagi;
            return napis;
        }
        case Qt::ToolTipRole: {
            if (!r)
                return {};
            QString podpowiedz = QStringLiteral("%1-%2 %3")
                                     .arg(r->poczatek.toString(QStringLiteral("HH:mm")),
                                          r->koniec.toString(QStringLiteral("HH:mm")), r->pacjent());
            if (!r->uwagi.isEmpty())
                podpowiedz += QStringLiteral("\nUwagi: ") + r->uwagi;
            podpowiedz += QStringLiteral("\nZapisał(a): %1, %2")
                              .arg(m_okno.kto(r->zapisalId),
                                   r->dataZapisu.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            return podpowiedz;
        }
        default:
            return {};
        }
    }

    QVariant headerData(int sekcja, Qt::Orientation kierunek, int rola) const override
    {
        // For a column it means today, for a row the slot running now; both are marked in red and
        // bold.
        const bool teraz = kierunek == Qt::Horizontal ? dzis(sekcja) : biezacyWiersz(sekcja);
        if (rola == Qt::ForegroundRole)
            return teraz ? QVariant(QColor(0xC0, 0x00, 0x00)) : QVariant();
        if (rola == Qt::FontRole) {
            if (!teraz)
                return {};
            QFont f = m_okno.S_01->font();
            f.setBold(true);
            return f;
        }
        if (rola != Qt::DisplayRole)
            return {};
        if (kierunek == Qt::Horizontal) {
            const QDate dzien = m_okno.m_od.addDays(sekcja);
            QString tytul = polski().toString(dzien, QStringLiteral("ddd d.MM"));
            if (m_okno.m_godziny.wolny_dzien(dzien))
                tytul += QStringLiteral("\n(wolne)");
            if (teraz)
                tytul += QStringLiteral("\ndziś");
            return tytul;
        }
        if (sekcja < 0 || std::size_t(sekcja) >= m_okno.m_czasy.size())
            return {};
        const int minuta = m_okno.m_czasy[std::size_t(sekcja)];
        // The remainder by 24 hours keeps rows past midnight valid: 1500 minutes shows as 01:00,
        // where QTime would reject hour 25.
        const QString czas = QTime(minuta / 60 % 24, minuta % 60).toString(QStringLiteral("HH:mm"));
        return teraz ? QStringLiteral("▶ ") + czas : czas;
    }

private:
    bool dzis(int kolumna) const { return m_okno.m_od.addDays(kolumna) == m_teraz.date(); }
    // The row of the slot running now, when today is shown.
    bool biezacyWiersz(int wiersz) const
    {
        // No row is marked unless today is among the days shown: from m_od up to, but not
        // including, m_od plus dni().
        if (wiersz < 0 || std::size_t(wiersz) >= m_okno.m_czasy.size() || m_okno.m_od > m_teraz.date() ||
            m_teraz.date() >= m_okno.m_od.addDays(m_okno.dni()))
            return false;
        const int teraz = m_teraz.time().msecsSinceStartOfDay() / 60000;
        const int od = m_okno.m_czasy[std::size_t(wiersz)];
        const bool ostatni = std::size_t(wiersz) + 1 == m_okno.m_czasy.size();
        // A row lasts until the next row or for one slot length, whichever ends first. With
        // 20-minute slots and rows at 540, 550 and 560, minute 552 marks only the row at 550. In a
        // break between rows at 540 and 720, minute 600 marks none.
        const int nastepny =
            ostatni ? od + m_okno.m_godziny.dlugosc : m_okno.m_czasy[std::size_t(wiersz) + 1];
        return od <= teraz && teraz < std::min(nastepny, od + m_okno.m_godziny.dlugosc);
    }

    TF_terminarz &m_okno;
    QDateTime m_teraz;
};

TF_terminarz::TF_terminarz(QWidget *parent)
    : QDialog(parent), t_terminarz(core::Baza->IB_Baza), p_terminarz(t_terminarz, this)
{
    // Reading the book never holds up a desk that writes.
    t_terminarz.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    p_terminarz.setObjectName(QStringLiteral("p_terminarz"));
    setObjectName(nazwaOkna);
    setWindowTitle(QStringLiteral("Terminarz"));
    setModal(true);
    zbuduj_okno();
}

TF_terminarz::~TF_terminarz()
{
    // The grid goes first: while it is being taken apart it still asks the model, which reads the
    // window's fields.
    delete S_01;
}

void TF_terminarz::zbuduj_okno()
{
    resize(1100, 720);
    auto *layout = new QVBoxLayout(this);
    auto *gora = new QHBoxLayout;
    auto *etykieta = new QLabel(QStringLiteral("&Lekarz:"), this);
    CB_lekarz = new QComboBox(this);
    CB_lekarz->setObjectName(QStringLiteral("CB_lekarz"));
    CB_lekarz->setMinimumWidth(260);
    etykieta->setBuddy(CB_lekarz);
    // Fires for the user's choice only, so zaladuj_dane() has to call wybierz_lekarza() itself.
    // The focus returns to the grid so that the keys handled in eventFilter() work straight away.
    connect(CB_lekarz, &QComboBox::activated, this, [this] {
        wybierz_lekarza();
        S_01->setFocus();
    });
    L_okres = new QLabel(this);
    L_okres->setObjectName(QStringLiteral("L_okres"));
    QFont duza = L_okres->font();
    duza.setPointSize(14);
    duza.setBold(true);
    L_okres->setFont(duza);
    gora->addWidget(etykieta);
    gora->addWidget(CB_lekarz);
    gora->addSpacing(20);
    gora->addWidget(L_okres, 1);
    layout->addLayout(gora);

    S_01 = new QTableView(this);
    S_01->setObjectName(QStringLiteral("S_01"));
    m_model = new Model(*this);
    S_01->setModel(m_model);
    S_01->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_01->setSelectionMode(QAbstractItemView::SingleSelection);
    S_01->setSelectionBehavior(QAbstractItemView::SelectItems);
    S_01->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    S_01->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Two lines a slot: the patient with the telephone, and the note.
    S_01->verticalHeader()->setDefaultSectionSize(2 * S_01->fontMetrics().height() + 6);
    S_01->setWordWrap(true);
    // Enter, Delete and Escape on the grid are handled in eventFilter() before the view sees them.
    S_01->installEventFilter(this);
    connect(S_01, &QTableView::doubleClicked, this, [this] { A_zapisz(); });
    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would hang on the old one. While a booking is being moved the status line keeps the
    // move's instructions.
    connect(S_01->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const Komorka k = biezaca();
        if (k.termin() && m_przenoszona == 0)
            L_stan->setText(polski().toString(k.poczatek, QStringLiteral("dddd d.MM.yyyy HH:mm")));
    });
    layout->addWidget(S_01, 1);
    L_stan = new QLabel(this);
    L_stan->setObjectName(QStringLiteral("L_stan"));
    layout->addWidget(L_stan);

    akcje = new widgets::ActionList(this);
    auto *przyciski = new QHBoxLayout;
    core::dodaj_przyciski_akcji(
        akcje, this, this, przyciski, QSize(110, 40),
        {
            {"A_odswiez", "Odśwież", 1, &TF_terminarz::A_odswiez},
            {"A_zapisz", "Zapisz wizytę", 2, &TF_terminarz::A_zapisz},
            {"A_widok", "Dzień / tydzień", 4, &TF_terminarz::A_widok},
            {"A_Przyjmij", "Przyjmij", 5, &TF_terminarz::A_Przyjmij},
            {"A_nastepny_wolny", "Najbliższy wolny", 6, &TF_terminarz::A_nastepny_wolny},
            {"A_przenies", "Przenieś", 7, &TF_terminarz::A_przenies},
            {"A_drukuj", "Drukuj dzień", 8, &TF_terminarz::A_drukuj},
            {"A_ical", "iCalendar", 11, &TF_terminarz::A_ical},
            {"A_zamknij", "Zamknij", 9, &TF_terminarz::A_zamknij},
        });
    layout->addLayout(przyciski);

    // Keys without a button: cancelling, paging through the days, today.
    const auto klawisz = [this](const char *nazwa, const char *napis, QKeySequence sekwencja,
                                void (TF_terminarz::*wykonaj)()) {
        // Takes the method as a member pointer, so each key below is one line. The window-wide
        // context lets the key work wherever the focus is in this window, as long as the focused
        // widget does not use it up.
        QAction *a = akcje->add(QString::fromLatin1(nazwa), QString::fromUtf8(napis), 0,
                                [this, wykonaj] { (this->*wykonaj)(); });
        a->setShortcut(sekwencja);
        a->setShortcutContext(Qt::WindowShortcut);
    };
    klawisz("A_usun", "Odwołaj", QKeySequence(Qt::Key_Delete), &TF_terminarz::A_usun);
    klawisz("A_poprzedni", "Poprzedni", QKeySequence(Qt::Key_PageUp), &TF_terminarz::A_poprzedni);
    klawisz("A_nastepny", "Następny", QKeySequence(Qt::Key_PageDown), &TF_terminarz::A_nastepny);
    klawisz("A_dzis", "Dziś", QKeySequence(Qt::CTRL | Qt::Key_Home), &TF_terminarz::A_dzis);
    auto *pomoc = new QLabel(QStringLiteral("Enter: zapis na wolny termin   Delete: odwołanie   PgUp/PgDn: "
                                            "poprzedni/następny okres   Ctrl+Home: dziś   Alt+L: lekarz"),
                             this);
    pomoc->setObjectName(QStringLiteral("L_klawisze"));
    layout->addWidget(pomoc);

    // The current time moves on, and other desks book meanwhile.
    m_zegar = new QTimer(this);
    m_zegar->setInterval(60 * 1000);
    connect(m_zegar, &QTimer::timeout, this, [this] {
        // Never under a dialog of its own: the booking being entered is for the book as it was.
        if (QApplication::activeModalWidget() == this && lekarz())
            pokaz(m_od);
    });
    m_zegar->start();
}

// Fills the list of doctors and opens the current week. False means there is nothing to show: the
// read failed, or no doctor works by the book yet, and the user has been told either way.
bool TF_terminarz::zaladuj_dane()
{
    const bool ok = bezpiecznie([&] {
        m_lekarze = lekarze(baza());
        // Logins by staff key, for all that personel() returns and not just the doctors, since
        // anyone may have written a booking; kto() looks them up for the tooltips.
        m_personel.clear();
        for (const Lekarz &l : personel(baza()))
            m_personel.insert(l.id, l.login);
    });
    if (!ok)
        return false;
    if (m_lekarze.isEmpty()) {
        core::komunikat(QStringLiteral("Żaden lekarz nie przyjmuje jeszcze według terminarza. Godziny pracy "
                                       "ustala się w konfiguracji, na stronie \"Terminarz\"."),
                        QStringLiteral("I"));
        return false;
    }
    CB_lekarz->clear();
    // The logged-in person's own book is opened if they are among the doctors, otherwise the first
    // one.
    int wybrany = 0;
    for (qsizetype i = 0; i < m_lekarze.size(); ++i) {
        CB_lekarz->addItem(m_lekarze[i].opis.isEmpty() ? m_lekarze[i].login : m_lekarze[i].opis,
                           m_lekarze[i].id);
        if (core::Baza && m_lekarze[i].id == core::Baza->ID_login)
            wybrany = int(i);
    }
    CB_lekarz->setCurrentIndex(wybrany);
    // The view and its first day have to be set before wybierz_lekarza(), because its pokaz()
    // loads the days from m_od.
    m_tydzien = true;
    m_od = poczatek_tygodnia(core::currentDate());
    wybierz_lekarza();
    // Puts the cursor on the slot running now, or on today's first slot when none is.
    pokaz_termin(QDateTime(core::currentDate(), core::currentDateTime().time()));
    return true;
}

// The entries of CB_lekarz are added in the order of m_lekarze, so the index of one is the index
// of the other; sorting the combo box alone would pick the wrong doctor.
std::optional<Lekarz> TF_terminarz::lekarz() const
{
    const int i = CB_lekarz->currentIndex();
    if (i < 0 || i >= m_lekarze.size())
        return std::nullopt;
    return m_lekarze[i];
}

void TF_terminarz::wybierz_lekarza()
{
    // A move begun in one doctor's book must not end in another's: A_zapisz() would place the
    // booking by its time alone, without noticing the change of doctor.
    zamknij_przenoszenie();
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return;
    if (!bezpiecznie([&] { m_godziny = wczytaj_godziny(baza(), l->id); }))
        return;
    pokaz(m_od);
}

// Loads and shows the days from `od`. m_od changes only once the read has succeeded, and on
// success the cursor returns to the moment it stood on, if that is still among the days shown.
bool TF_terminarz::pokaz(const QDate &od)
{
    // Read before anything is reloaded: the model's reset clears the current cell, and the row
    // numbers may mean other times afterwards.
    const Komorka byla = biezaca();
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return false;
    // The book's transaction only reads, read committed: the week's statement opened again sees what
    // every desk has committed since, so the transaction stays for the next refresh.
    const bool ok = bezpiecznie([&] { otworz_rezerwacje(p_terminarz, l->id, od, od.addDays(dni() - 1)); });
    if (!ok) {
        // Nothing is shown rather than slots that look free without the book behind them.
        try {
            // Ends the transaction so that the next refresh starts with a new one. An error here
            // is only logged, since the user has already been told of the failure that led to it.
            if (t_terminarz.isActive())
                t_terminarz.rollback();
        } catch (const db::DbError &e) {
            core::zapisz_w_dzienniku(nazwaOkna, e.message());
        }
        p_terminarz.close();
        // Both arrays are emptied before the model's reset, which takes its row count from
        // m_czasy, so the grid becomes empty.
        m_czasy.clear();
        m_pola.clear();
        m_model->przeladuj();
        return false;
    }
    // Set before wypelnij(), which works out the slots and the heading from it.
    m_od = od;
    wypelnij();
    if (byla.termin())
        pokaz_termin(byla.poczatek);
    return true;
}

void TF_terminarz::wypelnij()
{
    const int n = dni();
    const int dlugosc = m_godziny.dlugosc;
    // The rows: every slot time of the days shown, and the start of any booking off those times.
    std::vector<int> czasy;
    // Each day's slot times are kept from this pass, because the fields can be filled only when
    // all the rows are known.
    std::vector<std::vector<int>> sloty(static_cast<std::size_t>(n));
    for (int d = 0; d < n; ++d)
        for (int minuta : m_godziny.minuty_slotow(m_od.addDays(d))) {
            sloty[std::size_t(d)].push_back(minuta);
            czasy.push_back(minuta);
        }
    struct Miejsce {
        int dzien, od, doMinuty;
    };
    // Entry w of miejsca belongs to row w of the query, and that number is what Pole::wiersz and
    // Komorka::rezerwacja carry later. Days count from the first day shown, and times are minutes
    // within that day.
    const int wierszy = liczba_rezerwacji();
    std::vector<Miejsce> miejsca(static_cast<std::size_t>(wierszy));
    for (int w = 0; w < wierszy; ++w) {
        const int od = p_terminarz.fieldAt(w, kolumnaMinuty).toInt();
        miejsca[std::size_t(w)] = {p_terminarz.fieldAt(w, kolumnaDnia).toInt(), od,
                                   od + p_terminarz.fieldAt(w, kolumnaDlugosci).toInt()};
        czasy.push_back(od);
    }
    // One row per distinct time over all days. Slots at 480, 500 and 520 with a booking at 510
    // give four rows, and wiersz(510) is 2. Each time looked up was put into the list above, so
    // lower_bound meets it exactly.
    std::sort(czasy.begin(), czasy.end());
    czasy.erase(std::unique(czasy.begin(), czasy.end()), czasy.end());
    const auto wiersz = [&](int minuta) {
        return std::size_t(std::lower_bound(czasy.begin(), czasy.end(), minuta) - czasy.begin());
    };

    // Row by row, n fields to a row: in a week, row 2 and day 3 is field 2 * 7 + 3 = 17. A field
    // left at its default is recognised by od < 0 and means that the day has no slot at that time.
    m_pola.assign(czasy.size() * std::size_t(n), {});
    // Slots go in first as free (-1). A booking starting at the same minute then replaces the
    // field together with its end, so the booking's own length counts and not the slot's.
    for (int d = 0; d < n; ++d)
        for (int minuta : sloty[std::size_t(d)])
            m_pola[wiersz(minuta) * std::size_t(n) + std::size_t(d)] = {minuta, minuta + dlugosc, -1};
    std::vector<std::vector<int>> dnia(static_cast<std::size_t>(n));
    for (int w = 0; w < wierszy; ++w) {
        const Miejsce &m = miejsca[std::size_t(w)];
        // A booking outside the shown days has no column; writing it would land in another day's
        // field.
        if (m.dzien < 0 || m.dzien >= n)
            continue;
        m_pola[wiersz(m.od) * std::size_t(n) + std::size_t(m.dzien)] = {m.od, m.doMinuty, w};
        dnia[std::size_t(m.dzien)].push_back(w); // in order of start, as the statement sorts them
    }
    // A slot overlapped by a booking of another length (hours changed after it was made) is not free
    // either: one sweep a day down the slots and the bookings together.
    for (int d = 0; d < n; ++d) {
        const std::vector<int> &lista = dnia[std::size_t(d)];
        // j moves only forward, so each booking of the day is looked at once, and najdalej is the
        // one with the latest end so far. With a booking 480-510 and slots of 20 minutes, the slot
        // at 500 is taken because 510 > 500, and the slot at 520 stays free.
        std::size_t j = 0;
        int najdalej = -1;
        for (std::size_t w = 0; w < czasy.size(); ++w) {
            Pole &p = m_pola[w * std::size_t(n) + std::size_t(d)];
            if (p.od < 0)
                continue;
            for (; j < lista.size() && miejsca[std::size_t(lista[j])].od < p.doMinuty; ++j)
                if (najdalej < 0 ||
                    miejsca[std::size_t(lista[j])].doMinuty > miejsca[std::size_t(najdalej)].doMinuty)
                    najdalej = lista[j];
            // The slot points to the booking that covers it but keeps its own times, so the cell
            // shows that patient and A_zapisz() finds it occupied.
            if (p.wiersz < 0 && najdalej >= 0 && miejsca[std::size_t(najdalej)].doMinuty > p.od)
                p.wiersz = najdalej;
        }
    }
    m_czasy = std::move(czasy);
    // The decoded bookings belong to the previous result's row numbers and are dropped. The model
    // is reset last, when times, fields and this store agree.
    m_odczytane.assign(std::size_t(wierszy), std::nullopt);
    m_model->przeladuj();
    L_okres->setText(
        n == 1 ? polski().toString(m_od, QStringLiteral("dddd, d MMMM yyyy"))
               : QStringLiteral("%1 - %2").arg(m_od.toString(QStringLiteral("dd.MM.yyyy")),
                                               m_od.addDays(6).toString(QStringLiteral("dd.MM.yyyy"))));
}

// Gives the booking behind a cell, or nothing for a free one. A query row is decoded when first
// asked for and kept until the next load, so repeated painting does not decode it again. The range
// checks cover a closed query and a cell left from an earlier load.
std::optional<Rezerwacja> TF_terminarz::rezerwacja_w(const Komorka &k) const
{
    if (k.rezerwacja < 0 || !p_terminarz.isOpen() || k.rezerwacja >= p_terminarz.rowCount() ||
        std::size_t(k.rezerwacja) >= m_odczytane.size())
        return std::nullopt;
    std::optional<Rezerwacja> &r = m_odczytane[std::size_t(k.rezerwacja)];
    if (!r)
        r = rezerwacja_z_wiersza(p_terminarz, k.rezerwacja);
    return r;
}

// Translates a grid position into real times. A position outside the grid, including the -1 of an
// invalid index, or one without a slot gives an empty Komorka whose termin() the callers test.
TF_terminarz::Komorka TF_terminarz::komorka(int wiersz, int kolumna) const
{
    if (wiersz < 0 || kolumna < 0 || kolumna >= dni() || std::size_t(wiersz) >= m_czasy.size())
        return {};
    const Pole &p = m_pola[std::size_t(wiersz) * std::size_t(dni()) + std::size_t(kolumna)];
    if (p.od < 0)
        return {};
    // The slots are wall-clock times, also on the days the clocks change.
    const QDate dzien = m_od.addDays(kolumna);
    Komorka k;
    k.poczatek = chwila(dzien, p.od);
    k.koniec = chwila(dzien, p.doMinuty);
    k.rezerwacja = p.wiersz;
    return k;
}

TF_terminarz::Komorka TF_terminarz::biezaca() const
{
    const QModelIndex i = S_01->currentIndex();
    return komorka(i.row(), i.column());
}

// Moves the cursor to the slot at a given moment. True only if a slot starts then or contains it;
// otherwise the cursor goes to the day's first slot, if there is one, and the result is false. A
// day not shown moves nothing.
bool TF_terminarz::pokaz_termin(const QDateTime &poczatek)
{
    const auto ustaw = [this](int w, int d) {
        const QModelIndex i = m_model->index(w, d);
        S_01->setCurrentIndex(i);
        S_01->scrollTo(i);
    };
    const int d = int(m_od.daysTo(poczatek.date()));
    if (d < 0 || d >= dni())
        return false;
    // Compared as times of the day on the grid's own fields: no date arithmetic per slot.
    const qint64 chwilaDnia = poczatek.time().msecsSinceStartOfDay();
    const int wierszy = int(m_czasy.size());
    const auto pole = [&](int w) -> const Pole & {
        return m_pola[std::size_t(w) * std::size_t(dni()) + std::size_t(d)];
    };
    // The slot that starts at the moment, else the one it falls within.
    for (const bool dokladnie : {true, false})
        for (int w = 0; w < wierszy; ++w) {
            const Pole &p = pole(w);
            if (p.od < 0)
                continue;
            const qint64 od = qint64(p.od) * 60000, doChwili = qint64(p.doMinuty) * 60000;
            if (dokladnie ? od == chwilaDnia : od <= chwilaDnia && chwilaDnia < doChwili) {
                ustaw(w, d);
                return true;
            }
        }
    // Otherwise the first slot of that day.
    for (int w = 0; w < wierszy; ++w)
        if (pole(w).od >= 0) {
            ustaw(w, d);
            return false;
        }
    return false;
}

QString TF_terminarz::kto(int id) const
{
    // Someone not in the staff list is shown by the bare key.
    return m_personel.value(id, QString::number(id));
}

void TF_terminarz::zajety_termin()
{
    core::komunikat(QStringLiteral("Ten termin został właśnie zajęty na innym stanowisku. Terminarz pokazuje "
                                   "teraz aktualny stan."),
                    QStringLiteral("O"));
    pokaz(m_od);
}

void TF_terminarz::zmieniona_gdzie_indziej()
{
    core::komunikat(
        QStringLiteral("Ta wizyta została w międzyczasie zmieniona na innym stanowisku. Terminarz "
                       "pokazuje teraz aktualny stan."),
        QStringLiteral("O"));
    pokaz(m_od);
}

// Ends a pending move without touching the booking; 0 in m_przenoszona means that none is pending.
void TF_terminarz::zamknij_przenoszenie()
{
    m_przenoszona = 0;
    L_stan->clear();
}

void TF_terminarz::A_odswiez()
{
    pokaz(m_od);
}

// One action for Enter, double click and the button: on a free slot it completes a pending move,
// or else opens the booking dialog. Without a doctor or a slot it does nothing.
void TF_terminarz::A_zapisz()
{
    const Komorka k = biezaca();
    const std::optional<Lekarz> l = lekarz();
    if (!k.termin() || !l)
        return;
    if (rezerwacja_w(k)) {
        // A slot holds one booking: Enter on a booked one books nothing, also while moving.
        return;
    }
    // Compares days and not times, so a slot earlier today can still be filled.
    if (k.poczatek.date() < core::currentDate()) {
        core::komunikat(QStringLiteral("Ten dzień już minął."), QStringLiteral("O"));
        return;
    }
    if (m_przenoszona > 0) {
        // Kept aside because closing the move sets the field to 0. The move ends here whatever the
        // outcome: after a database error or a taken slot it has to be started again with
        // A_przenies().
        const int id = m_przenoszona;
        zamknij_przenoszenie();
        WynikZapisu wynik = WynikZapisu::Zapisana;
        if (!bezpiecznie([&] { wynik = przenies(baza(), id, k.poczatek, k.koniec, core::Baza->ID_login); }))
            return;
        // Both refusals show their message and then reload. Zajety means that the target slot went
        // to someone else, Nieaktualna that the booking itself has changed since it was read.
        if (wynik == WynikZapisu::Zajety)
            zajety_termin();
        else if (wynik == WynikZapisu::Nieaktualna)
            zmieniona_gdzie_indziej();
        else
            pokaz(m_od);
        return;
    }
    Rezerwacja termin;
    termin.personelId = l->id;
    termin.poczatek = k.poczatek;
    termin.koniec = k.koniec;
    // While this dialog is open the window is not the active modal one, so the minute timer leaves
    // the book alone. The times in `termin` are copies and do not depend on the grid.
    TF_rezerwacja okno(termin, CB_lekarz->currentText(), this);
    if (okno.exec() != QDialog::Accepted) {
        S_01->setFocus();
        return;
    }
    Rezerwacja nowa = okno.wynik();
    WynikZapisu wynik = WynikZapisu::Zapisana;
    if (!bezpiecznie([&] { wynik = zarezerwuj(baza(), nowa, core::Baza->ID_login); }))
        return;
    // The slot was free when the grid was loaded, but another desk may have taken it while the
    // dialog was open; the write decides, not the grid.
    if (wynik == WynikZapisu::Zajety)
        zajety_termin();
    else
        pokaz(m_od);
    S_01->setFocus();
}

// Admits the patient of the current booking: settles which registered patient it is, opens the
// visit window and ties both to the booking. A booking that already has a visit is left alone.
void TF_terminarz::A_Przyjmij()
{
    const std::optional<Rezerwacja> r = rezerwacja_w(biezaca());
    if (!r || r->wizytaId > 0)
        return;
    const Rezerwacja termin = *r;
    int pacjent = termin.pacjentId;
    // A caller booked by name becomes a patient of the register now: found or added in the list.
    if (pacjent <= 0) {
        if (!core::okna().wyborPacjenta)
            return;
        pacjent = core::okna().wyborPacjenta(this);
        // No patient was chosen from the list: the booking stays as it was, and no visit is
        // opened.
        if (pacjent <= 0)
            return;
    }
    if (!core::okna().wizytaPacjenta)
        return;
    const bool pokazane = core::okna().wizytaPacjenta(this, pacjent, true);
    int wizyta = 0;
    // Starts as true so that a database error, already shown by bezpiecznie(), is not also
    // reported as a change made at another desk; only przyjmij() itself can turn it to false.
    bool przyjeta = true;
    bezpiecznie([&] {
        // Without a visit window the key stays 0, and przyjmij() gets only the patient.
        if (pokazane)
            wizyta = otwarta_wizyta(baza(), pacjent);
        // The patient stays tied to the booking even when no visit came of it.
        przyjeta = przyjmij(baza(), termin.id, pacjent, wizyta);
    });
    if (!przyjeta) {
        zmieniona_gdzie_indziej();
        return;
    }
    pokaz(m_od);
    S_01->setFocus();
}

void TF_terminarz::A_widok()
{
    const Komorka k = biezaca();
    // The day under the cursor is the one to show, or the first day shown when the cursor is on no
    // slot.
    const QDate dzien = k.termin() ? k.poczatek.date() : m_od;
    m_tydzien = !m_tydzien;
    pokaz(m_tydzien ? poczatek_tygodnia(dzien) : dzien);
    if (k.termin())
        pokaz_termin(k.poczatek);
}

void TF_terminarz::A_nastepny_wolny()
{
    if (!lekarz())
        return;
    const QDateTime teraz = core::currentDateTime();
    const Komorka k = biezaca();
    // From the slot after the cursor when it is ahead of now, else from now.
    const QDateTime od = k.termin() && k.poczatek > teraz ? k.poczatek.addSecs(1) : teraz;
    std::optional<QDateTime> wolny;
    if (!bezpiecznie([&] { wolny = nastepny_wolny(baza(), m_godziny, od); }))
        return;
    if (!wolny) {
        core::komunikat(QStringLiteral("Brak wolnego terminu w najbliższym roku."), QStringLiteral("I"));
        return;
    }
    // The days around the slot found must be loaded first, since pokaz_termin() refuses a day that
    // is not shown.
    pokaz(m_tydzien ? poczatek_tygodnia(wolny->date()) : wolny->date());
    pokaz_termin(*wolny);
    S_01->setFocus();
}

void TF_terminarz::A_przenies()
{
    const std::optional<Rezerwacja> r = rezerwacja_w(biezaca());
    // A booking whose visit has begun can be neither moved nor cancelled (see A_usun()).
    if (!r || r->wizytaId > 0)
        return;
    // Only marks the booking; it keeps its slot until A_zapisz() runs on a free one. Paging and
    // refreshing leave the mark in place, while choosing a doctor or pressing Escape on the grid
    // removes it.
    m_przenoszona = r->id;
    L_stan->setText(
        QStringLiteral("Przenoszenie: %1 z %2. Wybierz wolny termin i naciśnij Enter (Esc - rezygnacja).")
            .arg(r->pacjent(), r->poczatek.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
}

void TF_terminarz::A_usun()
{
    const std::optional<Rezerwacja> r = rezerwacja_w(biezaca());
    if (!r || r->wizytaId > 0)
        return;
    const int id = r->id;
    if (!core::czy_usunac())
        return;
    bezpiecznie([&] { odwolaj(baza(), id, core::Baza->ID_login); });
    // A cancelled booking cannot go on being moved, so the pending move ends with it.
    if (m_przenoszona == id)
        zamknij_przenoszenie();
    pokaz(m_od);
}

void TF_terminarz::A_drukuj()
{
    const Komorka k = biezaca();
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return;
    const QDate dzien = k.termin() ? k.poczatek.date() : m_od;
    reports::DzienTerminarza wydruk;
    wydruk.lekarz = CB_lekarz->currentText();
    wydruk.dzien = dzien;
    QList<Rezerwacja> dnia;
    const bool ok = bezpiecznie([&] {
        // Read anew and not taken from the grid, so the printout has bookings made at other desks
        // since the last refresh.
        dnia = appointments::rezerwacje(baza(), l->id, dzien, dzien);
        auto q = core::Baza->select_baza(QStringLiteral("SELECT FIRST 1 NAZWA FROM KALVORA_NAZWA"));
        if (!q->isEmpty())
            wydruk.praktyka = q->field(0).toString();
    });
    if (!ok)
        return;
    const QDateTime teraz = core::currentDateTime();
    const qint64 dlugosc = qint64(m_godziny.dlugosc) * 60;
    // The printed lines start from the day's slots; bookings that begin at other times add their
    // own starts, and sorting puts them in place.
    QList<QDateTime> sloty = m_godziny.sloty(dzien);
    for (const Rezerwacja &r : dnia)
        if (!sloty.contains(r.poczatek))
            sloty.append(r.poczatek);
    std::sort(sloty.begin(), sloty.end());
    for (const QDateTime &s : sloty) {
        const QDateTime koniecSlotu = s.addSecs(dlugosc);
        // A line belongs to the booking that starts exactly then and runs to that booking's end.
        // With 20-minute slots and a booking 09:00-09:40, one line reads 09:00-09:40 and the slot
        // at 09:20 is skipped below as covered.
        const auto wlasna =
            std::find_if(dnia.begin(), dnia.end(), [&](const Rezerwacja &r) { return r.poczatek == s; });
        const Rezerwacja *r = wlasna == dnia.end() ? nullptr : &*wlasna;
        // A slot covered by a longer booking that started earlier is that booking's line.
        if (!r && std::any_of(dnia.begin(), dnia.end(),
                              [&](const Rezerwacja &b) { return b.zachodzi_na(s, koniecSlotu); }))
            continue;
        reports::PozycjaTerminarza p;
        const QDateTime koniec = r ? r->koniec : koniecSlotu;
        p.godzina =
            s.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + koniec.toString(QStringLiteral("HH:mm"));
        if (r) {
            p.pacjent = r->pacjent();
            p.telefon = r->telefon;
            p.uwagi = r->uwagi;
            const StanTerminu stan = stan_terminu(r, s, teraz);
            // Only these two states are printed as words; a free slot is a line with a time and no
            // patient.
            if (stan == StanTerminu::Przyjety || stan == StanTerminu::Nieobecny)
                p.stan = QString::fromUtf8(wyglad(stan).napis);
        }
        wydruk.pozycje.append(p);
    }
    report::PrintRequest prosba;
    prosba.printerName = core::podaj_drukarke(QStringLiteral("TERMINARZ"));
    prosba.documentName = QStringLiteral("Terminarz");
    prosba.parent = this;
    report::print(reports::przygotuj_terminarz_dnia(wydruk, [] { return core::currentDateTime(); }), prosba);
}

void TF_terminarz::A_ical()
{
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return;
    // The whole week is exported even from the day view: the one that holds the cursor's slot, or
    // m_od when the cursor is on none.
    const QDate od = poczatek_tygodnia(biezaca().termin() ? biezaca().poczatek.date() : m_od);
    core::FileDialogRequest prosba;
    prosba.kind = core::FileDialogKind::Save;
    prosba.parent = this;
    prosba.caption = QStringLiteral("Eksport tygodnia do kalendarza");
    prosba.filter = QStringLiteral("iCalendar (*.ics)");
    prosba.directory =
        QStringLiteral("terminarz_%1_%2.ics").arg(l->login, od.toString(QStringLiteral("yyyy_MM_dd")));
    const QString plik = core::chooseFile(prosba);
    if (plik.isEmpty())
        return;
    QString blad;
    bool zapisany = false;
    // A database error has been shown by bezpiecznie() and ends here. A file that could not be
    // written comes back as false with the reason, which goes to the log while the user gets a
    // general message.
    if (!bezpiecznie([&] { zapisany = eksportuj_ics(baza(), *l, od, od.addDays(6), plik, &blad); }))
        return;
    if (!zapisany) {
        core::zapisz_w_dzienniku(nazwaOkna, blad);
        core::komunikat(QStringLiteral("Nie można zapisać pliku."), QStringLiteral("O"));
        return;
    }
    core::komunikat(QStringLiteral("Export wykonany."), QStringLiteral("I"));
}

void TF_terminarz::A_poprzedni()
{
    // Pages by as many days as are shown, so a week moves by seven and a day by one.
    pokaz(m_od.addDays(-dni()));
}

void TF_terminarz::A_nastepny()
{
    pokaz(m_od.addDays(dni()));
}

void TF_terminarz::A_dzis()
{
    const QDate dzis = core::currentDate();
    // Keeps the day or week view and changes only the period; the cursor then goes to the present
    // moment.
    pokaz(m_tydzien ? poczatek_tygodnia(dzis) : dzis);
    pokaz_termin(core::currentDateTime());
}

void TF_terminarz::A_zamknij()
{
    accept();
}

// Takes over keys pressed on the grid. True means the key is used up; the rest goes on to the
// view.
bool TF_terminarz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == S_01 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Left to itself, Enter would travel on to the dialog and could press its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            A_zapisz();
            return true;
        }
        // The grid would take Delete for itself before the window's shortcut sees it.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            A_usun();
            return true;
        }
        // Only while a move is pending; otherwise Escape passes through and closes the window, as
        // usual in a QDialog.
        if (key->key() == Qt::Key_Escape && m_przenoszona > 0) {
            zamknij_przenoszenie();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kalvora::appointments
