// The editor of a referral to a hospital: the unit and its address (suggested from earlier referrals,
// typed freely), the ward (a new one can be added with "+"), the ICD-10 code, the diagnosis and the
// admission date.
#pragma once

#include "referrals/edycja_skierowania.h"

namespace kalvora::widgets
{
class BoundDateEdit;
class BoundMemo;
class LookupCombo;
} // namespace kalvora::widgets

namespace kalvora::referrals
{

class PodpowiedziCombo;

class TF_Skierowanie_szpital_edycja : public TF_edycja_skierowania
{
    Q_OBJECT
public:
    explicit TF_Skierowanie_szpital_edycja(QWidget *parent = nullptr);

    bool zaladuj_dane(int zadanie, int ID, int wizyta) override;

    // The key of the referral saved last.
    int NOWY_ID = 0;

    db::DataSet p_skier_szpital;
    db::DataSet p_oddzial;

    PodpowiedziCombo *CB_jednostka = nullptr;
    PodpowiedziCombo *CB_adres = nullptr;
    widgets::LookupCombo *CB_oddzial = nullptr;
    QPushButton *B_dodaj_oddzial = nullptr;
    widgets::LookupCombo *CB_icd = nullptr;
    widgets::BoundMemo *M_rozpoznanie = nullptr;
    widgets::BoundDateEdit *E_data = nullptr;

    void A_zapisz() override;
    void A_Anuluj() override;
    // "+": a new ward through the dictionary dialog, chosen here once it is stored.
    void dodaj_oddzial();

protected:
    QStringList teksty_pol() const override;
};

} // namespace kalvora::referrals
