// The dialog "Definicja Recept" that asks for a new pool's name and its range of prescription
// numbers, checks both numbers' check digits and expands the range into the pool's numbers.
#pragma once

#include "prescriptions/recepta.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::prescriptions
{

class TF_recepty_Zares_edycja : public QDialog
{
    Q_OBJECT
public:
    // The background of a number whose check digit is wrong.
    static constexpr QRgb kolorBledu = 0xFF0000;

    explicit TF_recepty_Zares_edycja(QWidget *parent = nullptr);
    ~TF_recepty_Zares_edycja() override;

    // The range being checked, and every number of it once the dialog has closed with OK.
    std::unique_ptr<TRecepta> klasa_recepty;
    TLista_recept lista_recept;

    QLineEdit *E_nazwa = nullptr;
    QLineEdit *E_OD = nullptr;
    QLineEdit *E_DO = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    void A_zapisz();
    void A_Anuluj();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void zbuduj_okno();
    // Red with the focus for a wrong number, white again for a right one that was red.
    bool oznacz_numer(QLineEdit *pole);

    widgets::ActionList *akcje = nullptr;
};

} // namespace kalvora::prescriptions
