// The editor of a referral to a diagnostic laboratory: the laboratory (suggested from earlier
// referrals), the test asked for (from the test dictionary, a new one added with "+", or typed), the
// ICD-10 code, the diagnosis, the purpose and the tests already done.
#pragma once

#include "referrals/edycja_skierowania.h"

namespace kalvora::widgets
{
class BoundMemo;
class LookupCombo;
} // namespace kalvora::widgets

namespace kalvora::referrals
{

class PodpowiedziCombo;

class TF_Skierowanie_pracownia_diagnostyczna : public TF_edycja_skierowania
{
    Q_OBJECT
public:
    explicit TF_Skierowanie_pracownia_diagnostyczna(QWidget *parent = nullptr);

    bool zaladuj_dane(int zadanie, int ID, int wizyta) override;

    // The key passed in, or for a new referral the key drawn when it was loaded.
    int NOWY_ID = 0;

    db::DataSet p_skierowanie_wizyta_edycja;

    PodpowiedziCombo *CB_jednostka = nullptr;
    PodpowiedziCombo *cb_diag = nullptr;
    QPushButton *B_dodaj_badanie = nullptr;
    widgets::LookupCombo *CB_icd = nullptr;
    widgets::BoundMemo *M_rozpoznanie = nullptr;
    widgets::BoundMemo *M_cel = nullptr;
    widgets::BoundMemo *M_badania = nullptr;

    void A_zapisz() override;
    // "+": a new test in the dictionary, then chosen here by its name.
    void dodaj_badanie();

protected:
    void done(int result) override;

protected:
    QStringList teksty_pol() const override;

private:
    int nowy_klucz();
};

} // namespace kalvora::referrals
