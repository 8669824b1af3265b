#include "appointments/terminarz.h"

#include "appointments/ical.h"
#include "appointments/rezerwacja.h"
#include "appointments/terminarz_baza.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/okna.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/report/printing.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "reports/terminarz_dnia.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvora::appointments
{

namespace
{

const QString nazwaOkna = QStringLiteral("F_terminarz");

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

const QColor pozaGodzinami(0xA0, 0xA0, 0xA0);

// Database work the window does outside the query routines: logged and shown as they would be.
template <typename Praca> bool bezpiecznie(Praca &&praca)
{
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

} // namespace

TF_terminarz::TF_terminarz(QWidget *parent) : QDialog(parent)
{
    setObjectName(nazwaOkna);
    setWindowTitle(QStringLiteral("Terminarz"));
    setModal(true);
    zbuduj_okno();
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

    S_01 = new QTableWidget(this);
    S_01->setObjectName(QStringLiteral("S_01"));
    S_01->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_01->setSelectionMode(QAbstractItemView::SingleSelection);
    S_01->setSelectionBehavior(QAbstractItemView::SelectItems);
    S_01->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    S_01->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    S_01->setWordWrap(true);
    S_01->installEventFilter(this);
    connect(S_01, &QTableWidget::cellDoubleClicked, this, [this] { A_zapisz(); });
    connect(S_01, &QTableWidget::currentCellChanged, this, [this] {
        const Komorka k = biezaca();
        if (k.termin())
            L_stan->setText(
                QLocale(QLocale::Polish).toString(k.poczatek, QStringLiteral("dddd d.MM.yyyy HH:mm")));
    });
    layout->addWidget(S_01, 1);
    L_stan = new QLabel(this);
    L_stan->setObjectName(QStringLiteral("L_stan"));
    layout->addWidget(L_stan);

    akcje = new widgets::ActionList(this);
    struct Akcja {
        const char *nazwa;
        const char *napis;
        int klawisz;
        void (TF_terminarz::*wykonaj)();
    };
    const Akcja lista[] = {
        {"A_odswiez", "Odśwież", 1, &TF_terminarz::A_odswiez},
        {"A_zapisz", "Zapisz wizytę", 2, &TF_terminarz::A_zapisz},
        {"A_widok", "Dzień / tydzień", 4, &TF_terminarz::A_widok},
        {"A_Przyjmij", "Przyjmij", 5, &TF_terminarz::A_Przyjmij},
        {"A_nastepny_wolny", "Najbliższy wolny", 6, &TF_terminarz::A_nastepny_wolny},
        {"A_przenies", "Przenieś", 7, &TF_terminarz::A_przenies},
        {"A_drukuj", "Drukuj dzień", 8, &TF_terminarz::A_drukuj},
        {"A_ical", "iCalendar", 11, &TF_terminarz::A_ical},
        {"A_zamknij", "Zamknij", 9, &TF_terminarz::A_zamknij},
    };
    auto *przyciski = new QHBoxLayout;
    for (const Akcja &a : lista) {
        const auto wykonaj = a.wykonaj;
        QAction *action = akcje->add(QString::fromLatin1(a.nazwa), QString::fromUtf8(a.napis), a.klawisz,
                                     [this, wykonaj] { (this->*wykonaj)(); });
        auto *b = new widgets::SmoothButton(this);
        b->setObjectName(QStringLiteral("B_") + QString::fromLatin1(a.nazwa).mid(2));
        b->setMinimumSize(110, 40);
        akcje->bind(b, action);
        core::podlacz_podswietlenie(b);
        przyciski->addWidget(b);
    }
    layout->addLayout(przyciski);

    // Keys without a button: cancelling, paging through the days, today.
    const auto klawisz = [this](const char *nazwa, const char *napis, QKeySequence sekwencja,
                                void (TF_terminarz::*wykonaj)()) {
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

bool TF_terminarz::zaladuj_dane()
{
    const bool ok = bezpiecznie([&] {
        m_lekarze = lekarze(baza());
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
    int wybrany = 0;
    for (qsizetype i = 0; i < m_lekarze.size(); ++i) {
        CB_lekarz->addItem(m_lekarze[i].opis.isEmpty() ? m_lekarze[i].login : m_lekarze[i].opis,
                           m_lekarze[i].id);
        if (core::Baza && m_lekarze[i].id == core::Baza->ID_login)
            wybrany = int(i);
    }
    CB_lekarz->setCurrentIndex(wybrany);
    m_tydzien = true;
    m_od = poczatek_tygodnia(core::currentDate());
    wybierz_lekarza();
    pokaz_termin(QDateTime(core::currentDate(), core::currentDateTime().time()));
    return true;
}

std::optional<Lekarz> TF_terminarz::lekarz() const
{
    const int i = CB_lekarz->currentIndex();
    if (i < 0 || i >= m_lekarze.size())
        return std::nullopt;
    return m_lekarze[i];
}

void TF_terminarz::wybierz_lekarza()
{
    zamknij_przenoszenie();
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return;
    if (!bezpiecznie([&] { m_godziny = wczytaj_godziny(baza(), l->id); }))
        return;
    pokaz(m_od);
}

bool TF_terminarz::pokaz(const QDate &od)
{
    const Komorka byla = biezaca();
    const std::optional<Lekarz> l = lekarz();
    if (!l)
        return false;
    QList<Rezerwacja> nowe;
    if (!bezpiecznie([&] { nowe = appointments::rezerwacje(baza(), l->id, od, od.addDays(dni() - 1)); }))
        return false;
    m_od = od;
    m_rezerwacje = nowe;
    wypelnij();
    if (byla.termin())
        pokaz_termin(byla.poczatek);
    return true;
}

void TF_terminarz::wypelnij()
{
    const QDateTime teraz = core::currentDateTime();
    const qint64 dlugosc = qint64(m_godziny.dlugosc) * 60;
    // The rows: every slot time of the days shown, and the start of any booking off those times.
    QList<QTime> czasy;
    QSet<QTime> byly;
    const auto dodaj = [&](const QTime &t) {
        if (!byly.contains(t)) {
            byly.insert(t);
            czasy.append(t);
        }
    };
    for (int d = 0; d < dni(); ++d)
        for (const QDateTime &s : m_godziny.sloty(m_od.addDays(d)))
            dodaj(s.time());
    for (const Rezerwacja &r : m_rezerwacje)
        dodaj(r.poczatek.time());
    std::sort(czasy.begin(), czasy.end());

    m_komorki.assign(std::size_t(czasy.size()), std::vector<Komorka>(std::size_t(dni())));
    for (int d = 0; d < dni(); ++d) {
        const QDate dzien = m_od.addDays(d);
        for (const QDateTime &s : m_godziny.sloty(dzien)) {
            Komorka &k = m_komorki[std::size_t(czasy.indexOf(s.time()))][std::size_t(d)];
            k.poczatek = s;
            k.koniec = s.addSecs(dlugosc);
        }
    }
    for (qsizetype i = 0; i < m_rezerwacje.size(); ++i) {
        const Rezerwacja &r = m_rezerwacje[i];
        const int d = int(m_od.daysTo(r.poczatek.date()));
        Komorka &k = m_komorki[std::size_t(czasy.indexOf(r.poczatek.time()))][std::size_t(d)];
        k.poczatek = r.poczatek;
        k.koniec = r.koniec;
        k.rezerwacja = int(i);
    }
    // A slot overlapped by a booking of another length is not free either.
    for (auto &wiersz : m_komorki)
        for (std::size_t d = 0; d < wiersz.size(); ++d) {
            Komorka &k = wiersz[d];
            if (!k.termin() || k.rezerwacja >= 0)
                continue;
            for (qsizetype i = 0; i < m_rezerwacje.size(); ++i)
                if (m_rezerwacje[i].zachodzi_na(k.poczatek, k.koniec))
                    k.rezerwacja = int(i);
        }

    const QSignalBlocker blokada(S_01);
    S_01->clear();
    S_01->setRowCount(int(czasy.size()));
    S_01->setColumnCount(dni());
    const QLocale polski(QLocale::Polish, QLocale::Poland);
    for (int d = 0; d < dni(); ++d) {
        const QDate dzien = m_od.addDays(d);
        QString tytul = polski.toString(dzien, QStringLiteral("ddd d.MM"));
        if (m_godziny.wolny_dzien(dzien))
            tytul += QStringLiteral("\n(wolne)");
        auto *naglowek = new QTableWidgetItem(tytul);
        if (dzien == teraz.date()) {
            naglowek->setText(tytul + QStringLiteral("\ndziś"));
            QFont f = naglowek->font();
            f.setBold(true);
            naglowek->setFont(f);
            naglowek->setForeground(QColor(0xC0, 0x00, 0x00));
        }
        S_01->setHorizontalHeaderItem(d, naglowek);
    }
    for (qsizetype w = 0; w < czasy.size(); ++w) {
        const QTime t = czasy[w];
        auto *naglowek = new QTableWidgetItem(t.toString(QStringLiteral("HH:mm")));
        // The row of the slot running now, on today's column.
        const bool terazWiersz = m_od <= teraz.date() && teraz.date() < m_od.addDays(dni()) &&
                                 t <= teraz.time() && teraz.time() < t.addSecs(int(dlugosc)) &&
                                 t.addSecs(int(dlugosc)) > t;
        if (terazWiersz) {
            naglowek->setText(QStringLiteral("▶ ") + naglowek->text());
            QFont f = naglowek->font();
            f.setBold(true);
            naglowek->setFont(f);
            naglowek->setForeground(QColor(0xC0, 0x00, 0x00));
        }
        S_01->setVerticalHeaderItem(int(w), naglowek);
        for (int d = 0; d < dni(); ++d) {
            const Komorka &k = m_komorki[std::size_t(w)][std::size_t(d)];
            auto *item = new QTableWidgetItem;
            if (!k.termin()) {
                item->setBackground(pozaGodzinami);
                item->setFlags(Qt::ItemIsEnabled);
                S_01->setItem(int(w), d, item);
                continue;
            }
            const Rezerwacja *r = rezerwacja_w(k);
            const StanTerminu stan = stan_terminu(r, k.poczatek, teraz);
            const Wyglad wg = wyglad(stan);
            QString napis;
            if (r) {
                napis = r->pacjent();
                if (!r->telefon.isEmpty())
                    napis += QStringLiteral("  tel. ") + r->telefon;
                if (*wg.napis)
                    napis += QStringLiteral(" (") + QString::fromUtf8(wg.napis) + QLatin1Char(')');
                QString podpowiedz = QStringLiteral("%1-%2 %3")
                                         .arg(r->poczatek.toString(QStringLiteral("HH:mm")),
                                              r->koniec.toString(QStringLiteral("HH:mm")), r->pacjent());
                if (!r->uwagi.isEmpty())
                    podpowiedz += QStringLiteral("\nUwagi: ") + r->uwagi;
                podpowiedz +=
                    QStringLiteral("\nZapisał(a): %1, %2")
                        .arg(kto(r->zapisalId), r->dataZapisu.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
                item->setToolTip(podpowiedz);
                if (!r->uwagi.isEmpty())
                    napis += QStringLiteral("\n") + r->uwagi;
            } else {
                napis = QString::fromUtf8(wg.napis);
            }
            item->setText(napis);
            item->setData(Qt::UserRole, int(stan));
            item->setBackground(wg.tlo);
            if (k.poczatek.date() == teraz.date()) {
                QFont f = item->font();
                f.setBold(r != nullptr);
                item->setFont(f);
            }
            S_01->setItem(int(w), d, item);
        }
    }
    S_01->resizeRowsToContents();
    const QString okres =
        dni() == 1 ? polski.toString(m_od, QStringLiteral("dddd, d MMMM yyyy"))
                   : QStringLiteral("%1 - %2").arg(m_od.toString(QStringLiteral("dd.MM.yyyy")),
                                                   m_od.addDays(6).toString(QStringLiteral("dd.MM.yyyy")));
    L_okres->setText(okres);
}

const Rezerwacja *TF_terminarz::rezerwacja_w(const Komorka &k) const
{
    return k.rezerwacja >= 0 && k.rezerwacja < m_rezerwacje.size() ? &m_rezerwacje[k.rezerwacja] : nullptr;
}

TF_terminarz::Komorka TF_terminarz::komorka(int wiersz, int kolumna) const
{
    if (wiersz < 0 || kolumna < 0 || std::size_t(wiersz) >= m_komorki.size() ||
        std::size_t(kolumna) >= m_komorki[std::size_t(wiersz)].size())
        return {};
    return m_komorki[std::size_t(wiersz)][std::size_t(kolumna)];
}

TF_terminarz::Komorka TF_terminarz::biezaca() const
{
    return komorka(S_01->currentRow(), S_01->currentColumn());
}

bool TF_terminarz::pokaz_termin(const QDateTime &poczatek)
{
    // The slot that holds the moment: its own start, or the one it falls within.
    for (std::size_t w = 0; w < m_komorki.size(); ++w)
        for (std::size_t d = 0; d < m_komorki[w].size(); ++d) {
            const Komorka &k = m_komorki[w][d];
            if (k.termin() && k.poczatek <= poczatek && poczatek < k.koniec) {
                S_01->setCurrentCell(int(w), int(d));
                S_01->scrollToItem(S_01->item(int(w), int(d)));
                return true;
            }
        }
    // Otherwise the first slot of that day, when the day is shown.
    const int d = int(m_od.daysTo(poczatek.date()));
    if (d >= 0 && d < dni())
        for (std::size_t w = 0; w < m_komorki.size(); ++w)
            if (m_komorki[w][std::size_t(d)].termin()) {
                S_01->setCurrentCell(int(w), d);
                return false;
            }
    return false;
}

QString TF_terminarz::kto(int id) const
{
    return m_personel.value(id, QString::number(id));
}

void TF_terminarz::zajety_termin()
{
    core::komunikat(QStringLiteral("Ten termin został właśnie zajęty na innym stanowisku. Terminarz pokazuje "
                                   "teraz aktualny stan."),
                    QStringLiteral("O"));
    pokaz(m_od);
}

void TF_terminarz::zamknij_przenoszenie()
{
    m_przenoszona = 0;
    L_stan->clear();
}

void TF_terminarz::A_odswiez()
{
    pokaz(m_od);
}

void TF_terminarz::A_zapisz()
{
    const Komorka k = biezaca();
    const std::optional<Lekarz> l = lekarz();
    if (!k.termin() || !l)
        return;
    if (rezerwacja_w(k)) {
        // Enter on a booking while one is being moved does nothing; otherwise the booking is shown.
        return;
    }
    if (k.poczatek < core::currentDateTime() && k.poczatek.date() < core::currentDate()) {
        core::komunikat(QStringLiteral("Ten dzień już minął."), QStringLiteral("O"));
        return;
    }
    if (m_przenoszona > 0) {
        const int id = m_przenoszona;
        zamknij_przenoszenie();
        WynikZapisu wynik = WynikZapisu::Zapisana;
        if (!bezpiecznie([&] { wynik = przenies(baza(), id, k.poczatek, k.koniec, core::Baza->ID_login); }))
            return;
        if (wynik == WynikZapisu::Zajety)
            zajety_termin();
        else
            pokaz(m_od);
        return;
    }
    Rezerwacja termin;
    termin.personelId = l->id;
    termin.poczatek = k.poczatek;
    termin.koniec = k.koniec;
    TF_rezerwacja okno(termin, CB_lekarz->currentText(), this);
    if (okno.exec() != QDialog::Accepted) {
        S_01->setFocus();
        return;
    }
    Rezerwacja nowa = okno.wynik();
    WynikZapisu wynik = WynikZapisu::Zapisana;
    if (!bezpiecznie([&] { wynik = zarezerwuj(baza(), nowa, core::Baza->ID_login); }))
        return;
    if (wynik == WynikZapisu::Zajety)
        zajety_termin();
    else
        pokaz(m_od);
    S_01->setFocus();
}

void TF_terminarz::A_Przyjmij()
{
    const Rezerwacja *r = rezerwacja_w(biezaca());
    if (!r || r->wizytaId > 0)
        return;
    const Rezerwacja termin = *r;
    int pacjent = termin.pacjentId;
    // A caller booked by name becomes a patient of the register now: found or added in the list.
    if (pacjent <= 0) {
        if (!core::okna().wyborPacjenta)
            return;
        pacjent = core::okna().wyborPacjenta(this);
        if (pacjent <= 0)
            return;
    }
    if (!core::okna().wizytaPacjenta)
        return;
    const bool pokazane = core::okna().wizytaPacjenta(this, pacjent, true);
    int wizyta = 0;
    bezpiecznie([&] {
        if (pokazane)
            wizyta = otwarta_wizyta(baza(), pacjent);
        // The patient stays tied to the booking even when no visit came of it.
        przyjmij(baza(), termin.id, pacjent, wizyta);
    });
    pokaz(m_od);
    S_01->setFocus();
}

void TF_terminarz::A_widok()
{
    const Komorka k = biezaca();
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
    pokaz(m_tydzien ? poczatek_tygodnia(wolny->date()) : wolny->date());
    pokaz_termin(*wolny);
    S_01->setFocus();
}

void TF_terminarz::A_przenies()
{
    const Rezerwacja *r = rezerwacja_w(biezaca());
    if (!r || r->wizytaId > 0)
        return;
    m_przenoszona = r->id;
    L_stan->setText(
        QStringLiteral("Przenoszenie: %1 z %2. Wybierz wolny termin i naciśnij Enter (Esc - rezygnacja).")
            .arg(r->pacjent(), r->poczatek.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
}

void TF_terminarz::A_usun()
{
    const Rezerwacja *r = rezerwacja_w(biezaca());
    if (!r || r->wizytaId > 0)
        return;
    const int id = r->id;
    if (!core::czy_usunac())
        return;
    bezpiecznie([&] { odwolaj(baza(), id, core::Baza->ID_login); });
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
        dnia = appointments::rezerwacje(baza(), l->id, dzien, dzien);
        auto q = core::Baza->select_baza(QStringLiteral("SELECT FIRST 1 NAZWA FROM KALVORA_NAZWA"));
        if (!q->isEmpty())
            wydruk.praktyka = q->field(0).toString();
    });
    if (!ok)
        return;
    const QDateTime teraz = core::currentDateTime();
    const qint64 dlugosc = qint64(m_godziny.dlugosc) * 60;
    QList<QDateTime> sloty = m_godziny.sloty(dzien);
    for (const Rezerwacja &r : dnia)
        if (!sloty.contains(r.poczatek))
            sloty.append(r.poczatek);
    std::sort(sloty.begin(), sloty.end());
    for (const QDateTime &s : sloty) {
        const QDateTime koniecSlotu = s.addSecs(dlugosc);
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
    pokaz(m_od.addDays(-dni()));
}

void TF_terminarz::A_nastepny()
{
    pokaz(m_od.addDays(dni()));
}

void TF_terminarz::A_dzis()
{
    const QDate dzis = core::currentDate();
    pokaz(m_tydzien ? poczatek_tygodnia(dzis) : dzis);
    pokaz_termin(core::currentDateTime());
}

void TF_terminarz::A_zamknij()
{
    accept();
}

bool TF_terminarz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == S_01 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            A_zapisz();
            return true;
        }
        // The grid would take Delete for itself before the window's shortcut sees it.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            A_usun();
            return true;
        }
        if (key->key() == Qt::Key_Escape && m_przenoszona > 0) {
            zamknij_przenoszenie();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kalvora::appointments
