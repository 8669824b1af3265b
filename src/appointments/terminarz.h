// The appointment book "Terminarz": a doctor's day or week as a grid of slots (times down, days
// across), free slots green, today's column and the current slot marked; booking, moving, cancelling,
// the next free slot, "Przyjmij" into the visit window, the day's printout and the week's iCalendar file.
#pragma once

#include "appointments/terminarz_dane.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;
class QTimer;

namespace kalvora::widgets
{
class ActionList;
}

namespace kalvora::appointments
{

class TF_terminarz : public QDialog
{
    Q_OBJECT
public:
    explicit TF_terminarz(QWidget *parent = nullptr);
    ~TF_terminarz() override;

    // Reads the doctors of the book (the logged-in member first when among them) and shows today's
    // week. False when the book has no doctor or the database failed (already shown).
    bool zaladuj_dane();

    // One cell of the grid: a slot of the doctor's hours, or a booking outside them (hours changed
    // after it was made); neither is a cell without a slot.
    struct Komorka {
        QDateTime poczatek;
        QDateTime koniec;
        int rezerwacja = -1; // the booking's row in p_terminarz, or -1 for a free slot
        bool termin() const { return poczatek.isValid(); }
    };

    QComboBox *CB_lekarz = nullptr;
    QLabel *L_okres = nullptr;
    QLabel *L_stan = nullptr;
    // The grid reads its cells from the book as they are painted: a week of thousands of bookings
    // opens as fast as its statement.
    QTableView *S_01 = nullptr;
    widgets::ActionList *akcje = nullptr;

    bool widok_tygodnia() const { return m_tydzien; }
    // The first day shown and the number of days.
    QDate pierwszy_dzien() const { return m_od; }
    int dni() const { return m_tydzien ? 7 : 1; }
    // The bookings of the period shown, in the window's own read transaction.
    db::Transaction t_terminarz;
    db::DataSet p_terminarz;
    int liczba_rezerwacji() const { return p_terminarz.isOpen() ? p_terminarz.rowCount() : 0; }
    std::optional<Rezerwacja> rezerwacja_w(const Komorka &k) const;
    const GodzinyPracy &godziny() const { return m_godziny; }
    std::optional<Lekarz> lekarz() const;
    // The cell under the cursor (an empty one outside the grid).
    Komorka biezaca() const;
    Komorka komorka(int wiersz, int kolumna) const;
    // Puts the cursor on the cell of that slot when it is shown; false otherwise.
    bool pokaz_termin(const QDateTime &poczatek);
    // The booking being moved (F7 then Enter on a free slot), 0 when none.
    int przenoszona() const { return m_przenoszona; }

    void A_odswiez();
    void A_zapisz();
    void A_Przyjmij();
    void A_widok();
    void A_nastepny_wolny();
    void A_przenies();
    void A_usun();
    void A_drukuj();
    void A_ical();
    void A_poprzedni();
    void A_nastepny();
    void A_dzis();
    void A_zamknij();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zbuduj_okno();
    void wybierz_lekarza();
    // Shows the period starting at `od` for the chosen doctor, reading the book afresh; keeps the
    // cursor on the same slot when it is still shown.
    bool pokaz(const QDate &od);
    void wypelnij();
    void zajety_termin();
    void zmieniona_gdzie_indziej();
    void zamknij_przenoszenie();
    QString kto(int id) const;

    bool m_tydzien = true;
    QDate m_od;
    GodzinyPracy m_godziny;
    QList<Lekarz> m_lekarze;
    QHash<int, QString> m_personel;
    class Model;
    friend class Model;
    // Where a cell's slot lies: minutes of its day, and the booking's row holding it.
    struct Pole {
        int od = -1; // no slot
        int doMinuty = 0;
        int wiersz = -1;
    };
    std::vector<int> m_czasy; // the rows' minutes of the day
    std::vector<Pole> m_pola; // row by row, a day a column
    Model *m_model = nullptr;
    // Bookings read from their rows once painted, until the book is read again.
    mutable std::vector<std::optional<Rezerwacja>> m_odczytane;
    int m_przenoszona = 0;
    QTimer *m_zegar = nullptr;
};

} // namespace kalvora::appointments
