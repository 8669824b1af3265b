// The editor of a referral to a specialist clinic: the clinic (a new one can be added with "+"), what
// is asked for, the ICD-10 code with its diagnosis, the purpose and the tests already done.
#pragma once

#include "referrals/edycja_skierowania.h"

class QRadioButton;

namespace kalvora::widgets
{
class BoundMemo;
class LookupCombo;
} // namespace kalvora::widgets

namespace kalvora::referrals
{

class TF_Skierowanie_specjalista_edycja : public TF_edycja_skierowania
{
    Q_OBJECT
public:
    explicit TF_Skierowanie_specjalista_edycja(QWidget *parent = nullptr);

    bool zaladuj_dane(int zadanie, int ID, int wizyta) override;

    // The referral's key: the one passed in, then the key of the row saved.
    int NOWY_ID = 0;

    db::DataSet p_skierowanie_wizyta_edycja;
    db::DataSet p_sl_poradnia;

    widgets::LookupCombo *CB_poradnia = nullptr;
    QPushButton *B_dodaj_poradnie = nullptr;
    QRadioButton *RB_porada = nullptr;
    QRadioButton *RB_leczenie = nullptr;
    widgets::LookupCombo *CB_icd = nullptr;
    widgets::BoundMemo *M_rozpoznanie = nullptr;
    widgets::BoundMemo *M_cel = nullptr;
    widgets::BoundMemo *M_badania = nullptr;

    void A_zapisz() override;
    // "+": a new clinic through the dictionary dialog, chosen here once it is stored.
    void dodaj_poradnie();

protected:
    QStringList teksty_pol() const override;
};

} // namespace kalvora::referrals
