// The booking of one slot: a patient chosen from the patient list, or a caller known only by name and
// telephone (made a full patient at the visit), and a note. The dialog only gathers them; the book
// writes the booking, so that a slot another desk took meanwhile is told there.
#pragma once

#include "appointments/terminarz_dane.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kalvora::widgets
{
class ActionList;
}

namespace kalvora::appointments
{

class TF_rezerwacja : public QDialog
{
    Q_OBJECT
public:
    // `termin` carries the doctor and the slot; `lekarz` names the doctor in the heading.
    TF_rezerwacja(const Rezerwacja &termin, const QString &lekarz, QWidget *parent = nullptr);

    // What was entered, with the slot it was opened for.
    Rezerwacja wynik() const;

    // Takes the patient of the register with that key: name and telephone from the register.
    void ustaw_pacjenta(int idPacjenta);

    QLabel *L_termin = nullptr;
    QLabel *L_pacjent = nullptr;
    QLineEdit *E_nazwisko = nullptr;
    QLineEdit *E_imie = nullptr;
    QLineEdit *E_telefon = nullptr;
    QLineEdit *E_uwagi = nullptr;
    widgets::ActionList *akcje = nullptr;

    void A_pacjent();
    void A_zapisz();
    void A_Anuluj();

private:
    Rezerwacja m_termin;
    int m_pacjent = 0;
};

} // namespace kalvora::appointments
