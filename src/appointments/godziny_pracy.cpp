/*
 * Lets the user edit one staff member's working hours in plain widgets and hands the result to the
 * database as a single GodzinyPracy value. The first time the page is shown the staff list is
 * read; choosing a person reads that person's hours and pokaz() spreads them over the widgets.
 * Saving goes the other way: godziny() gathers the widgets into a value, zapisz() checks it and
 * stores it. The widgets are the only copy of what is being edited, so a successful read for
 * another person overwrites edits that were not saved.
 */
#include "appointments/godziny_pracy.h"

#include "appointments/terminarz_baza.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/smooth_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvora::appointments
{

namespace
{

const QString nazwaStrony = QStringLiteral("F_godziny_pracy");
// Index 0 is Monday and 6 is Sunday; the same index runs through CHK_dzien, E_od, E_do and the dni
// of GodzinyPracy, while object names count from 1 (E_od_1 is Monday). The texts are UTF-8 bytes,
// hence fromUtf8 wherever they are used.
const char *const dniTygodnia[] = {"Poniedziałek", "Wtorek", "Środa",    "Czwartek",
                                   "Piątek",       "Sobota", "Niedziela"};

widgets::SmoothButton *przycisk(const QString &nazwa, const QString &napis, QWidget *rodzic)
{
    widgets::SmoothButton *b = core::przycisk_z_napisem(nazwa, napis, rodzic);
    b->setMinimumSize(110, 34);
    return b;
}

} // namespace

TF_godziny_pracy::TF_godziny_pracy(QWidget *parent) : QWidget(parent)
{
    setObjectName(nazwaStrony);
    auto *layout = new QVBoxLayout(this);
    auto *gora = new QFormLayout;
    CB_personel = new QComboBox(this);
    CB_personel->setObjectName(QStringLiteral("CB_personel"));
    // activated comes from the user's choice and not from setCurrentIndex, so filling the list in
    // zaladuj_dane() starts no reads; that method calls wczytaj_wybranego() itself at the end.
    connect(CB_personel, &QComboBox::activated, this, [this] { wczytaj_wybranego(); });
    gora->addRow(QStringLiteral("&Osoba:"), CB_personel);
    CHK_przyjmuje = new QCheckBox(QStringLiteral("Przyjmuje pacjentów według terminarza"), this);
    CHK_przyjmuje->setObjectName(QStringLiteral("CHK_przyjmuje"));
    gora->addRow(QString(), CHK_przyjmuje);
    SE_dlugosc = new QSpinBox(this);
    SE_dlugosc->setObjectName(QStringLiteral("SE_dlugosc"));
    // The spin box clamps: a stored length outside these limits is shown as the nearest limit, and
    // the next save writes that limit.
    SE_dlugosc->setRange(GodzinyPracy::najkrotszy, GodzinyPracy::najdluzszy);
    SE_dlugosc->setSingleStep(5);
    SE_dlugosc->setSuffix(QStringLiteral(" min"));
    gora->addRow(QStringLiteral("&Długość wizyty:"), SE_dlugosc);
    layout->addLayout(gora);

    auto *tydzien = new QGroupBox(QStringLiteral(" Godziny pracy "), this);
    auto *siatka = new QGridLayout(tydzien);
    siatka->addWidget(new QLabel(QStringLiteral("od"), tydzien), 0, 1);
    siatka->addWidget(new QLabel(QStringLiteral("do"), tydzien), 0, 2);
    for (int d = 0; d < 7; ++d) {
        CHK_dzien[d] = new QCheckBox(QString::fromUtf8(dniTygodnia[d]), tydzien);
        CHK_dzien[d]->setObjectName(QStringLiteral("CHK_dzien_%1").arg(d + 1));
        E_od[d] = new QTimeEdit(QTime(8, 0), tydzien);
        E_od[d]->setObjectName(QStringLiteral("E_od_%1").arg(d + 1));
        E_do[d] = new QTimeEdit(QTime(16, 0), tydzien);
        E_do[d]->setObjectName(QStringLiteral("E_do_%1").arg(d + 1));
        for (QTimeEdit *e : {E_od[d], E_do[d]})
            e->setDisplayFormat(QStringLiteral("HH:mm"));
        // toggled is emitted on a change of state, also one made by setChecked, but not when the
        // state stays the same. That is why pokaz() sets the enabled state of the two times
        // itself.
        connect(CHK_dzien[d], &QCheckBox::toggled, this, [this, d](bool on) {
            E_od[d]->setEnabled(on);
            E_do[d]->setEnabled(on);
        });
        siatka->addWidget(CHK_dzien[d], d + 1, 0);
        siatka->addWidget(E_od[d], d + 1, 1);
        siatka->addWidget(E_do[d], d + 1, 2);
    }
    layout->addWidget(tydzien);

    auto *wolne = new QGroupBox(QStringLiteral(" Dni wolne "), this);
    auto *wolneLayout = new QHBoxLayout(wolne);
    L_wolne = new QListWidget(wolne);
    L_wolne->setObjectName(QStringLiteral("L_wolne"));
    wolneLayout->addWidget(L_wolne, 1);
    auto *wolnePrzyciski = new QVBoxLayout;
    E_wolny = new QDateEdit(wolne);
    E_wolny->setObjectName(QStringLiteral("E_wolny"));
    E_wolny->setCalendarPopup(true);
    E_wolny->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    B_dodaj_wolny = przycisk(QStringLiteral("B_dodaj_wolny"), QStringLiteral("Dodaj"), wolne);
    B_usun_wolny = przycisk(QStringLiteral("B_usun_wolny"), QStringLiteral("Usuń"), wolne);
    connect(B_dodaj_wolny, &QAbstractButton::clicked, this, [this] {
        const QString tekst = E_wolny->date().toString(Qt::ISODate);
        // A day already listed is not added twice. The texts are yyyy-MM-dd, so the alphabetical
        // order of sortItems is also the order of the dates.
        if (L_wolne->findItems(tekst, Qt::MatchExactly).isEmpty())
            L_wolne->addItem(tekst);
        L_wolne->sortItems();
    });
    // Deleting an item takes it out of the list; with nothing selected currentItem() is null and
    // the delete does nothing.
    connect(B_usun_wolny, &QAbstractButton::clicked, this, [this] { delete L_wolne->currentItem(); });
    wolnePrzyciski->addWidget(E_wolny);
    wolnePrzyciski->addWidget(B_dodaj_wolny);
    wolnePrzyciski->addWidget(B_usun_wolny);
    wolnePrzyciski->addStretch();
    wolneLayout->addLayout(wolnePrzyciski);
    layout->addWidget(wolne, 1);

    B_zapisz = przycisk(QStringLiteral("B_zapisz"), QStringLiteral("Zapisz"), this);
    connect(B_zapisz, &QAbstractButton::clicked, this, [this] { zapisz(); });
    auto *dol = new QHBoxLayout;
    dol->addStretch();
    dol->addWidget(B_zapisz);
    layout->addLayout(dol);
}

void TF_godziny_pracy::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The event comes each time the page is shown again; loading once keeps edits alive while the
    // user visits another page.
    if (!m_zaladowana)
        zaladuj_dane();
}

bool TF_godziny_pracy::zaladuj_dane()
{
    // Set before the read, so a failed read is not repeated at each showing; a direct call of this
    // method still tries again.
    m_zaladowana = true;
    E_wolny->setDate(core::currentDate());
    QList<Lekarz> osoby;
    try {
        osoby = personel(core::Baza->IB_Baza);
    } catch (const db::DbError &e) {
        core::zapisz_blad(nazwaStrony, e.message(), nullptr);
        return false;
    }
    CB_personel->clear();
    for (const Lekarz &o : osoby) {
        // The staff key travels as the item's data and is what currentData() returns later. The
        // login is added to tell namesakes apart: "Gabinet" with the login "gab1" reads "Gabinet
        // (gab1)".
        CB_personel->addItem(
            o.opis.isEmpty() ? o.login : o.opis + QStringLiteral(" (") + o.login + QLatin1Char(')'), o.id);
        // When the logged-in member is not on the list, the combo box keeps the first entry it was
        // given.
        if (o.id == core::Baza->ID_login)
            CB_personel->setCurrentIndex(CB_personel->count() - 1);
    }
    wczytaj_wybranego();
    return true;
}

void TF_godziny_pracy::wczytaj_wybranego()
{
    const int id = CB_personel->currentData().toInt();
    // An empty list gives an invalid variant, which toInt() turns into 0: there is nobody to read,
    // and the widgets stay as they are.
    if (id <= 0)
        return;
    try {
        pokaz(wczytaj_godziny(core::Baza->IB_Baza, id));
    } catch (const db::DbError &e) {
        core::zapisz_blad(nazwaStrony, e.message(), nullptr);
    }
}

void TF_godziny_pracy::pokaz(const GodzinyPracy &g)
{
    CHK_przyjmuje->setChecked(g.przyjmuje);
    SE_dlugosc->setValue(g.dlugosc);
    for (int d = 0; d < 7; ++d) {
        const GodzinyDnia &dzien = g.dni[std::size_t(d)];
        CHK_dzien[d]->setChecked(dzien.pracuje());
        E_od[d]->setEnabled(dzien.pracuje());
        E_do[d]->setEnabled(dzien.pracuje());
        // A day off leaves the disabled time fields with whatever they held before, so ticking the
        // day offers those times as a start. godziny() ignores them as long as the day is not
        // ticked.
        if (dzien.pracuje()) {
            E_od[d]->setTime(dzien.od);
            E_do[d]->setTime(dzien.doGodziny);
        }
    }
    L_wolne->clear();
    for (const QDate &w : g.wolne)
        L_wolne->addItem(w.toString(Qt::ISODate));
}

GodzinyPracy TF_godziny_pracy::godziny() const
{
    GodzinyPracy g;
    g.personelId = CB_personel->currentData().toInt();
    g.przyjmuje = CHK_przyjmuje->isChecked();
    g.dlugosc = SE_dlugosc->value();
    // Days not ticked keep the default GodzinyDnia, whatever their disabled time fields show.
    for (int d = 0; d < 7; ++d)
        if (CHK_dzien[d]->isChecked())
            g.dni[std::size_t(d)] = {E_od[d]->time(), E_do[d]->time()};
    // The list is the only store of the days off; its texts come from pokaz() and the add button,
    // both in ISO form, so they parse back here.
    for (int i = 0; i < L_wolne->count(); ++i)
        g.wolne.append(QDate::fromString(L_wolne->item(i)->text(), Qt::ISODate));
    return g;
}

bool TF_godziny_pracy::zapisz()
{
    const GodzinyPracy g = godziny();
    if (g.personelId <= 0)
        return false;
    for (int d = 0; d < 7; ++d) {
        const GodzinyDnia &dzien = g.dni[std::size_t(d)];
        if (!CHK_dzien[d]->isChecked())
            continue;
        // The test goes by the tick and not by pracuje(), so a ticked day with unusable times is
        // told to the user and not quietly saved as a day off. With a length of 15 minutes,
        // 08:00-08:10 gives 600 < 900 and is refused, while 08:00-08:15 passes; an end before the
        // start gives negative seconds and is refused too.
        if (!dzien.pracuje() || dzien.od.secsTo(dzien.doGodziny) < g.dlugosc * 60) {
            core::komunikat(QStringLiteral("%1: godzina końca musi być późniejsza od początku co najmniej o "
                                           "długość wizyty.")
                                .arg(QString::fromUtf8(dniTygodnia[d])),
                            QStringLiteral("O"));
            E_do[d]->setFocus();
            return false;
        }
    }
    try {
        zapisz_godziny(core::Baza->IB_Baza, g);
    } catch (const db::DbError &e) {
        core::zapisz_blad(nazwaStrony, e.message(), nullptr);
        return false;
    }
    core::komunikat(QStringLiteral("Zapisano."), QStringLiteral("I"));
    return true;
}

} // namespace kalvora::appointments
