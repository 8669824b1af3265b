// The configuration page "Terminarz": for each member of staff whether they see patients by the book,
// the length of their slot, their hours on each weekday and their days off.
#pragma once

#include "appointments/terminarz_dane.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QSpinBox;
class QTimeEdit;

namespace kalvora::widgets
{
class SmoothButton;
}

namespace kalvora::appointments
{

class TF_godziny_pracy : public QWidget
{
    Q_OBJECT
public:
    explicit TF_godziny_pracy(QWidget *parent = nullptr);

    // Reads the staff and the hours of the one chosen (the logged-in member at first).
    bool zaladuj_dane();
    // What the page shows now, for the member chosen.
    GodzinyPracy godziny() const;
    void pokaz(const GodzinyPracy &godziny);

    QComboBox *CB_personel = nullptr;
    QCheckBox *CHK_przyjmuje = nullptr;
    QSpinBox *SE_dlugosc = nullptr;
    std::array<QCheckBox *, 7> CHK_dzien{};
    std::array<QTimeEdit *, 7> E_od{};
    std::array<QTimeEdit *, 7> E_do{};
    QListWidget *L_wolne = nullptr;
    QDateEdit *E_wolny = nullptr;
    widgets::SmoothButton *B_dodaj_wolny = nullptr;
    widgets::SmoothButton *B_usun_wolny = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;

    // Saves the page; false when the hours make no sense (told) or the database failed (shown).
    bool zapisz();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void wczytaj_wybranego();
    bool m_zaladowana = false;
};

} // namespace kalvora::appointments
