/*
 * Collects who is to be booked into one slot and returns it as a Rezerwacja. The patient is either
 * picked from the register, which fills and locks the name fields, or typed in as a caller.
 * m_pacjent tells the two apart: 0 means a typed caller, a positive key a registered patient.
 * A_zapisz() checks the entry and accepts the dialog, after which wynik() gives the slot together
 * with what was entered.
 */
#include "appointments/rezerwacja.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/okna.h"
#include "core/przyciski_akcji.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kalvora::appointments
{

TF_rezerwacja::TF_rezerwacja(const Rezerwacja &termin, const QString &lekarz, QWidget *parent)
    : QDialog(parent), m_termin(termin)
{
    setObjectName(QStringLiteral("F_rezerwacja"));
    setWindowTitle(QStringLiteral("Zapis na wizytę"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The Polish locale is named outright so that the weekday appears in Polish whatever the
    // system's language.
    L_termin = new QLabel(
        QStringLiteral("%1, %2-%3\n%4")
            .arg(QLocale(QLocale::Polish).toString(termin.poczatek.date(), QStringLiteral("dddd d.MM.yyyy")),
                 termin.poczatek.toString(QStringLiteral("HH:mm")),
                 termin.koniec.toString(QStringLiteral("HH:mm")), lekarz),
        this);
    L_termin->setObjectName(QStringLiteral("L_termin"));
    QFont pogrubiona = L_termin->font();
    pogrubiona.setBold(true);
    L_termin->setFont(pogrubiona);
    layout->addWidget(L_termin);

    auto *pacjent = new QGroupBox(QStringLiteral(" Pacjent "), this);
    auto *pola = new QFormLayout(pacjent);
    L_pacjent = new QLabel(QStringLiteral("nowy pacjent (nazwisko i telefon)"), pacjent);
    L_pacjent->setObjectName(QStringLiteral("L_pacjent"));
    pola->addRow(QStringLiteral("Z listy:"), L_pacjent);
    // Each call adds its row at once, so the order of the calls is the order on the form. The
    // length limit also cuts text set by the program, such as a longer name read from the
    // register.
    const auto pole = [&](const char *nazwa, const QString &etykieta, int dlugosc) {
        auto *e = new QLineEdit(pacjent);
        e->setObjectName(QLatin1String(nazwa));
        e->setMaxLength(dlugosc);
        pola->addRow(etykieta, e);
        return e;
    };
    E_nazwisko = pole("E_nazwisko", QStringLiteral("&Nazwisko:"), 30);
    E_imie = pole("E_imie", QStringLiteral("&Imię:"), 30);
    E_telefon = pole("E_telefon", QStringLiteral("&Telefon:"), 20);
    layout->addWidget(pacjent);
    auto *uwagi = new QFormLayout;
    E_uwagi = new QLineEdit(this);
    E_uwagi->setObjectName(QStringLiteral("E_uwagi"));
    E_uwagi->setMaxLength(255);
    uwagi->addRow(QStringLiteral("&Uwagi:"), E_uwagi);
    layout->addLayout(uwagi);

    akcje = new widgets::ActionList(this);
    auto *przyciski = new QHBoxLayout;
    core::dodaj_przyciski_akcji(akcje, this, this, przyciski, QSize(130, 40),
                                {
                                    {"A_pacjent", "Lista pacjentów", 2, &TF_rezerwacja::A_pacjent},
                                    {"A_zapisz", "Zapisz", 9, &TF_rezerwacja::A_zapisz},
                                    {"A_Anuluj", "Anuluj", 10, &TF_rezerwacja::A_Anuluj},
                                });
    layout->addLayout(przyciski);
    E_nazwisko->setFocus();
}

void TF_rezerwacja::ustaw_pacjenta(int idPacjenta)
{
    // A_pacjent() passes on the list's result as it is; a key of 0 or less changes nothing.
    if (idPacjenta <= 0)
        return;
    try {
        auto q = core::Baza->select_baza(
            QStringLiteral("SELECT NAZWISKO, IMIE, TELEFON, PESEL FROM PACJENT WHERE ID_PACJENT = :ID"),
            {{QStringLiteral("ID"), idPacjenta}});
        // No such patient: m_pacjent and the typed fields stay as they were, so the entry still
        // counts as before.
        if (q->isEmpty())
            return;
        // From here on A_zapisz() no longer asks for a name and telephone. Nothing in the dialog
        // sets the key back to 0; a later choice replaces it and the fields.
        m_pacjent = idPacjenta;
        E_nazwisko->setText(q->field(QStringLiteral("NAZWISKO")).toString());
        E_imie->setText(q->field(QStringLiteral("IMIE")).toString());
        E_telefon->setText(q->field(QStringLiteral("TELEFON")).toString());
        L_pacjent->setText(E_nazwisko->text() + QLatin1Char(' ') + E_imie->text() +
                           QStringLiteral(", PESEL ") + q->field(QStringLiteral("PESEL")).toString());
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("F_rezerwacja"), e.message(), nullptr);
        return;
    }
    // The register's data are the patient's; they are changed in the patient's record, not here.
    for (QLineEdit *e : {E_nazwisko, E_imie, E_telefon})
        e->setReadOnly(true);
    E_uwagi->setFocus();
}

void TF_rezerwacja::A_pacjent()
{
    // The patient list is a hook that may not be installed; the action then does nothing, and a
    // caller can still be typed in.
    if (!core::okna().wyborPacjenta)
        return;
    ustaw_pacjenta(core::okna().wyborPacjenta(this));
}

Rezerwacja TF_rezerwacja::wynik() const
{
    // Starts from the slot the dialog was opened for, so the doctor and the times pass through
    // untouched and only the patient and the note are replaced.
    Rezerwacja r = m_termin;
    r.pacjentId = m_pacjent;
    r.nazwisko = E_nazwisko->text().trimmed();
    r.imie = E_imie->text().trimmed();
    r.telefon = E_telefon->text().trimmed();
    r.uwagi = E_uwagi->text().trimmed();
    return r;
}

void TF_rezerwacja::A_zapisz()
{
    // Surname and telephone are required only of a typed caller; the first name is optional.
    // Trimming first means a field of blanks counts as empty. The focus goes to the surname if
    // that is missing, otherwise to the telephone, and the dialog stays open.
    if (m_pacjent == 0 && (E_nazwisko->text().trimmed().isEmpty() || E_telefon->text().trimmed().isEmpty())) {
        core::komunikat(QStringLiteral("Wybierz pacjenta z listy albo podaj nazwisko i telefon."),
                        QStringLiteral("O"));
        (E_nazwisko->text().trimmed().isEmpty() ? E_nazwisko : E_telefon)->setFocus();
        return;
    }
    accept();
}

void TF_rezerwacja::A_Anuluj()
{
    reject();
}

} // namespace kalvora::appointments
